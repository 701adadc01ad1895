#pragma once

#include <juce_core/juce_core.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvra::Testing
{
/** Creates the file or folder at `pathBytes` (a name or relative path: any bytes but zero,
    well-formed UTF-8 or not) in `folder`, a file holding `content`, through POSIX calls that never
    make the name into text. False when it could not. */
inline bool makeEntryNamedInBytes (const juce::File& folder, const std::string& pathBytes, bool asFolder = false, const std::string& content = {})
{
    const auto path = folder.getFullPathName().toStdString() + "/" + pathBytes;

    if (asFolder)
        return ::mkdir (path.c_str(), 0755) == 0;

    const int descriptor = ::open (path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);

    if (descriptor < 0)
        return false;

    const bool written = ::write (descriptor, content.data(), content.size()) == static_cast<ssize_t> (content.size());
    return ::close (descriptor) == 0 && written;
}
} // namespace Kelvra::Testing
