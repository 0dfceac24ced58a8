#include "services/file_chooser.h"

#include <cstdio>

namespace Choose {
namespace {

FileChooser* current = nullptr;

} // namespace

void setChooser(FileChooser* chooser)
{
    current = chooser;
}

QStringList files(const FileRequest& request)
{
    if (current == nullptr) {
        // A run without a display still says what it could not ask.
        std::fprintf(stderr, "%s: no dialog can be shown; cancelled.\n", qPrintable(request.title));
        return {};
    }
    return current->choose(request);
}

} // namespace Choose
