#pragma once

#include "platform/foundation/cf_object.h"

#include <QDateTime>

// Numbers, booleans and dates as wrappers over a Qt number, bool and
// QDateTime. Main thread only.

// A number of one of the old number types, read and written as a double.
// The type decides what is stored: 1 and 7 one byte, 2 and 8 a 16-bit
// integer, 3, 9, 10 and 14 a 32-bit integer, 5 a float, 6 and 13 a double;
// any other type a double of type 6. A double becomes a 32-bit integer with
// its fraction dropped, limited to the 32-bit range (NaN gives 0); the one-
// and two-byte types keep that integer's low bytes.
class CFNumber : public CFObject {
public:
    CFNumber(double value, int type);
    // A number held in a QVariant (int, qlonglong, short, signed char, float
    // or double), as a property list gives them.
    explicit CFNumber(const QVariant& number);
    // True for the Qt types (QMetaType ids) the constructor above takes.
    static bool IsNumberType(int typeId);

    // The stored type: 1, 2, 3, 4 (64-bit integer), 5 or 6.
    int Type() const;
    int ByteSize() const;
    bool IsFloatType() const;
    double Value() const;
    // Replaces the number with a double of type 6.
    void SetValue(double value) { SetValue(value, 6); }
    void SetValue(double value, int type);
    // -1, 0 or 1. A null other raises NilObjectException.
    int Compare(const CFNumber* other) const;
    bool GreaterThan(const CFNumber* other) const { return Compare(other) == 1; }
    bool LessThan(const CFNumber* other) const { return Compare(other) == -1; }

private:
    void CreateNumberOfType(double value, int type);
};

// A truth value over a bool.
class CFBoolean : public CFObject {
public:
    explicit CFBoolean(bool value);
    bool Value() const;
};

// A moment, as seconds from the reference date 2001-01-01 00:00:00 UTC.
class CFDate : public CFObject {
public:
    // An invalid date raises NilObjectException.
    explicit CFDate(const QDateTime& date);
    explicit CFDate(double absoluteTime);
    double AbsoluteTime() const;
    QDateTime Value() const;

    static QDateTime ReferenceDate();
};
