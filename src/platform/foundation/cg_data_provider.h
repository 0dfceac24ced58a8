#pragma once

#include "platform/foundation/cf_data.h"

#include <QByteArray>
#include <QImage>

// Pictures reach image calls as PNG bytes: a picture becomes PNG data, the
// data a provider, the provider an image. The name is the old platform's
// image data source's; here the bytes are a QByteArray and the picture a
// QImage, read and written by Qt's PNG support. Main thread only.
class CGDataProvider {
public:
    // Reads its bytes from data (shared, not copied). A null data raises
    // NilObjectException.
    explicit CGDataProvider(const CFData* data);

    const QByteArray& Handle() const { return m_bytes; }
    // The picture the PNG bytes hold; a null image when they are no readable
    // PNG, which is no failure.
    QImage CreateImageFromPNG() const;

private:
    QByteArray m_bytes;
};

namespace CoreFoundation {

// picture encoded as PNG; empty for a null picture or a failed encoding.
QByteArray PNGData(const QImage& picture);

} // namespace CoreFoundation
