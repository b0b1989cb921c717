# Manual pages: help2man turns each program's own --help and --version text
# into NAME.1 after the program is built, so that `man ghgtally` and
# `ghgtally --help` cannot say different things. Only the one-line summary of
# each page's NAME section is written here. Without help2man (Debian's
# help2man package) the programs build as before and no page is installed.
find_program(GHG_HELP2MAN help2man)

set(ghg_man_summary_ghgtally "account the emissions of every sub-project of a working directory")
set(ghg_man_summary_fuelswap "redistribute each year's fuel energy by a rate table (substituted production)")
set(ghg_man_summary_ghgcheck "check a working directory before a run")
set(ghg_man_summary_ghgreport "turn a working directory's results into a page with charts and CSV files")
set(ghg_man_summary_ghguncertainty "the Monte Carlo uncertainty of a working directory's results")

function(ghg_add_man_page name)
  if(NOT GHG_HELP2MAN)
    return()
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${name}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GHG_HELP2MAN} --no-info --no-discard-stderr --section=1
            "--name=${ghg_man_summary_${name}}" --output=${page} $<TARGET_FILE:${name}>
    DEPENDS ${name}
    COMMENT "Manual page of ${name} from its --help text"
    VERBATIM)
  add_custom_target(${name}_man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
