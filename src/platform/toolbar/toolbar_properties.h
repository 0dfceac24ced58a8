#pragma once

// The action property that holds a toolbar item's identifier; the toolbar
// finds its items by it.
inline constexpr const char* kToolbarIdentifierProperty = "gwToolbarIdentifier";
