/*
 * Checks that a name the user gives stays inside its folder, and copies a file on a detached
 * thread that nobody joins; the copy's error code is dropped, so nothing throws and nothing waits.
 */
#include "plain_file.h"

#include <system_error>
#include <thread>

namespace kolm::manager {

bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

void CopyFileInBackground(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::thread([from, to] {
        std::error_code error;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    }).detach();
}

}  // namespace kolm::manager
