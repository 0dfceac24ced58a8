#pragma once

class QTextEdit;

// Simple mark-up in text areas (module GlobalMethods). Main thread only.
namespace GlobalMethods {

// Turns the angle-bracket tags in the text area's text into character
// styles, sizes and paragraph alignment, and removes them:
//   <b> <u> <i> and their closers, <center> (centred; </center> left),
//   <font "n"> size n, <font+ "n"> base + n, <big> base + 4, <small>
//   base - 4, <huge> base + 6 (their closers give the base size back),
//   </> bold, underline and italic off, the base size and left alignment.
// The base size is the text area's font size when the call begins; a size
// of 0 or less means the text area's own size. An opening tag styles the
// text up to its closer or an earlier "</>"; a closer clears its style to
// the end. Tag names are taken in lower case; any other tag only vanishes.
// A "<" without a ">" after it ends the scan and leaves the rest as it is.
// Afterwards the text is scrolled to its top and nothing is selected.
// Failures go to the error handler; a null text area does nothing.
void FormatHTMLText(QTextEdit* area);

} // namespace GlobalMethods
