#pragma once

#include "state/pictures.h"
#include "state/program_folders.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <functional>

// Writes count different photographs' worth of pixels (4000 × 3000, a
// gradient with blocks of colour) as JPEGs, picture n (from 1) under the
// path name(n) gives.
inline void WriteLargeJpegs(int count, const std::function<QString(int n)>& name)
{
    for (int n = 1; n <= count; ++n) {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter g(&image);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, QColor::fromHsv(n * 17 % 360, 180, 220));
        gradient.setColorAt(1, QColor::fromHsv(n * 41 % 360, 200, 90));
        g.fillRect(image.rect(), gradient);
        for (int i = 0; i < 400; ++i)
            g.fillRect((i * 97 * n) % 4000, (i * 61) % 3000, 80, 60, QColor::fromHsv(i % 360, 200, 200));
        g.end();
        image.save(name(n), "JPEG", 85);
    }
}

// The picture store holds the count pictures written in folder, each shown
// for `seconds`, in order, the first one current.
inline void UseLargePictures(const QString& folder, int count, int seconds)
{
    ProgramFolders::SceneFolderPath = folder;
    Pictures::SceneCount = count;
    Pictures::SceneTitle = { QString::number(count) };
    Pictures::SceneTime = { count };
    for (int n = 1; n <= count; ++n) {
        Pictures::SceneTitle.append(QStringLiteral("Picture %1").arg(n));
        Pictures::SceneTime.push_back(seconds);
    }
    Pictures::PicNum = 1;
    Pictures::SceneChangeMode = 1;
}
