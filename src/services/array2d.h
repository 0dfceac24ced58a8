#pragma once

#include "services/exceptions.h"

#include <vector>

// A two-dimensional array with the resizing rule the program relies on
// throughout: changing the bounds keeps every element whose indexes are still
// inside, and new elements start as T{} (0, false or the empty string).
// Every access is checked and raises OutOfBoundsException, as the framework's
// arrays did, so a bad index reaches the error handler instead of memory.
template <class T>
class Array2D {
public:
    Array2D() = default;
    Array2D(int rows, int cols) { redim(rows, cols); }

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }

    void redim(int rows, int cols)
    {
        rows = rows < 0 ? 0 : rows;
        cols = cols < 0 ? 0 : cols;
        std::vector<T> next(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        const int keepRows = rows < m_rows ? rows : m_rows;
        const int keepCols = cols < m_cols ? cols : m_cols;
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepCols; ++c)
                next[index(r, c, cols)] = std::move(m_data[index(r, c, m_cols)]);
        m_data = std::move(next);
        m_rows = rows;
        m_cols = cols;
    }

    bool contains(int r, int c) const { return r >= 0 && c >= 0 && r < m_rows && c < m_cols; }

    T& operator()(int r, int c)
    {
        check(r, c);
        return m_data[index(r, c, m_cols)];
    }
    const T& operator()(int r, int c) const
    {
        check(r, c);
        return m_data[index(r, c, m_cols)];
    }

    bool operator==(const Array2D&) const = default;

private:
    static size_t index(int r, int c, int cols)
    {
        return static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c);
    }
    void check(int r, int c) const
    {
        if (!contains(r, c))
            throw OutOfBoundsException();
    }

    std::vector<T> m_data;
    int m_rows = 0;
    int m_cols = 0;
};
