#pragma once

#include <QString>
#include <filesystem>

namespace kolm::manager {

// A name the user typed or picked is one file of the folder it goes into, never a path out of it:
// not empty, not "." or "..", without a separator of either kind or a NUL.
bool IsPlainFileName(const QString& name);

// Copies `from` over `to` on a thread of its own that nobody waits for; a failure leaves `to`
// missing or as it was, unreported.
void CopyFileInBackground(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kolm::manager
