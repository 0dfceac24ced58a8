#pragma once

// Note patterns and the note-select and timing method names.
namespace Mood {

// Sets the note-pattern list to the 22 built-in patterns and the method names.
void initNoteMethods();

} // namespace Mood
