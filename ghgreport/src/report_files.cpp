// Report/ and the replacement of its files, all of them or none.

#include "ghgreport/report_files.hpp"

namespace ghgreport {

void replace_report_files(std::span<const report_file> files) {
  modelio::make_folder(modelio::report_folder, "report folder");
  modelio::replace_files(files);
}

}  // namespace ghgreport
