#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The non-empty lines written to standard error since
// testing::internal::CaptureStderr(), which this ends.
inline std::vector<std::string> capturedStderrLines()
{
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < err.size()) {
        const std::size_t end = std::min(err.find('\n', from), err.size());
        if (end > from)
            lines.push_back(err.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}
