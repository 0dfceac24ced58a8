#pragma once

#include "services/asker.h"

// The window layer's asker: every question becomes a myMsg box, or a sheet on
// its window (whose handle is the window's QWidget). The skip rule has been
// applied by the time a question arrives, so myMsg shows it as asked.
// Main thread only.
class DesktopAsker final : public Asker {
public:
    int ask(const Question& question) override;
};
