/*
 * Turns pictures into PNG bytes with PNGData and back with CreateImageFromPNG; neither throws for
 * bad input, so callers test for an empty result, while only the constructor raises on null.
 */
#include "platform/foundation/cg_data_provider.h"

#include <QBuffer>

CGDataProvider::CGDataProvider(const CFData* data)
{
    if (data == nullptr)
        throw NilObjectException();
    m_bytes = data->Value();
}

QImage CGDataProvider::CreateImageFromPNG() const
{
    QImage image;
    if (!image.loadFromData(m_bytes, "PNG"))
        return {};
    return image;
}

QByteArray CoreFoundation::PNGData(const QImage& picture)
{
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return {};
    return bytes;
}
