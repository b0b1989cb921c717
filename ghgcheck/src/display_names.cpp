// Processing/display_names.txt: its lines read as ghgreport reads them, and
// every tag named matched against the sub-projects' tags.

#include <string>
#include <vector>

#include "checks.hpp"
#include "input_file.hpp"
#include "modelio/display_names.hpp"
#include "modelio/subproject_tag.hpp"
#include "modelio/whole_file.hpp"
#include "wording.hpp"

namespace ghgcheck::detail {

void check_display_names(check_state& c) {
  const std::string path(modelio::display_names_path);
  const modelio::whole_file file = modelio::read_whole_file(path, std::size_t{1} << 20);
  if (!file.present) return;  // optional: no names
  // A file that could not be taken in whole gives this one finding, and none of its lines are
  // looked at.
  if (!file.problem.empty()) {
    c.out.add(kinds::bad_display_name, location{path, 1, 1}, "display-name file " + quoted(path) + ": " + file.problem);
    return;
  }
  if (const auto id = identity_of(path)) c.out.file_read(id->device, id->inode);
  const modelio::display_names names = modelio::parse_display_names(file.text);
  // Faulty lines do not end the check: the names that were parsed are still matched against the
  // tags below.
  for (const modelio::display_name_problem& p : names.problems)
    c.out.add(kinds::bad_display_name, location{path, static_cast<long>(p.line), static_cast<int>(p.column)},
              p.message + " (only ghgreport reads this file)");
  // The tags, when every production file's name is known.
  std::vector<std::string_view> files;
  for (const subproject& s : c.subprojects) {
    // One unknown production name ends the matching, because its tag would be lacking from the
    // list and a correct line for it would be reported as unknown.
    if (!s.prodfilename) return;
    files.push_back(s.prodfilename->trimmed());
  }
  // With the count absent the sub-project list is empty, so the loop above passes and every tag
  // would look unknown. A count of zero does go on, and the message then gives the tags as none.
  if (!c.n) return;
  const std::vector<std::string> tags = modelio::subproject_tags(files);
  std::string known;
  for (const std::string& t : tags) known += (known.empty() ? "" : ", ") + t;
  for (const modelio::display_name& d : names.names) {
    bool found = false;
    for (const std::string& t : tags) found = found || t == d.tag;
    if (!found)
      c.out.add(kinds::display_name_unknown, location{path, static_cast<long>(d.line), 1},
                "no sub-project has the tag " + quoted(d.tag) + ": the tags are " +
                    (known.empty() ? std::string("none") : known) + " (the production files' names less prod_ and .txt)");
  }
}

}  // namespace ghgcheck::detail
