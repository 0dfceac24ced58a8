/*
 * Carries out commands on the pictures: each gets its input from a question, a dialog or a drop,
 * and hands the work to SceneState or AddPicWindow. Chosen and dropped files go to the import
 * window, while a bare dropped image is stored here directly and saved. Positions coming in count
 * from 0, whereas SceneState numbers its pictures from 1.
 */
#include "windows/pictures/scene_commands.h"

#include "core/timer_requests.h"
#include "pictures/picture_loader.h"
#include "pictures/scene_state.h"
#include "platform/files/open_dialog_multi.h"
#include "services/my_msg.h"
#include "windows/pictures/add_pic_window.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace SceneCommands {

namespace {

// Keeps the local addresses and leaves out the rest, so a file dragged together with a web address
// yields one path. Null data gives an empty list.
QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

// The product is formed in 64 bits, since two sides of 50,000 would make 2,500,000,000, beyond a
// 32-bit int.
bool withinLimits(const QImage& picture)
{
    return !picture.isNull() && picture.width() <= PictureLoader::kMaxSide
        && picture.height() <= PictureLoader::kMaxSide
        && qint64(picture.width()) * picture.height() <= PictureLoader::kMaxPixels;
}

} // namespace

DeleteQuestion deleteQuestion(const SceneState& scenes, const std::vector<int>& positions)
{
    DeleteQuestion q;
    q.explanation = QStringLiteral("This can NOT be undone!");
    if (scenes.sceneCount() < 1) {
        q.message = QStringLiteral("NO more scenes to delete!");
        q.defaultCaption = QStringLiteral("Oops!");
        q.style = myMsg::kCautionOk;
        return q;
    }
    // A single picture is asked about by its title: position 4 is the picture numbered 5, hence
    // the + 1.
    if (positions.size() == 1)
        q.message = QStringLiteral("Are You SURE you want to DELETE\n\"%1\" ?").arg(scenes.title(positions.front() + 1));
    else
        q.message = QStringLiteral("Are You SURE you want to DELETE the %1 highlighted Scenes?").arg(positions.size());
    q.defaultCaption = QStringLiteral("Delete");
    q.style = myMsg::kAskCaution;
    return q;
}

void DeleteScene(SceneState& scenes, const std::vector<int>& positions, QWidget* window)
{
    if (positions.empty())
        return;
    const DeleteQuestion q = deleteQuestion(scenes, positions);
    if (myMsg::Sheet(q.message, q.explanation, q.defaultCaption, q.style, window) != 1)
        return;
    QString error;
    if (!scenes.deleteScenes(positions, &error)) {
        myMsg::Sheet(
            QStringLiteral("The pictures could not be deleted; every picture is still in its place."), error,
            QStringLiteral("OK"), myMsg::kCautionOk, window);
        return;
    }
    scenes.SavePrefsFile();
}

void AddFilePictures(AddPicWindow& importer, QWidget* parent)
{
    OpenDialogMulti dialog = OpenDialogMulti::ForPictures();
    const QStringList chosen = dialog.Show(parent);
    if (!chosen.isEmpty())
        importer.AddPictures(chosen, parent);
}

bool canTake(const QMimeData* data)
{
    return data != nullptr && (!localFiles(data).isEmpty() || data->hasImage());
}

void AddDroppedPictures(SceneState& scenes, AddPicWindow& importer, const QMimeData* data, QWidget* over)
{
    if (data == nullptr)
        return;
    const QStringList files = localFiles(data);
    // Files win over picture data: a drag that carries both goes to the import, and its image is
    // not stored as well.
    if (!files.isEmpty()) {
        importer.AddPictures(files, over);
        return;
    }
    if (!data->hasImage())
        return;
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    if (!withinLimits(picture))
        return;
    QString error;
    std::optional<Notice> lowDisk;
    // On failure the low-disk notice is looked at before the error text, so one failure brings up
    // one message.
    if (scenes.addPicture(picture, QStringLiteral("Picture #%1").arg(scenes.sceneCount() + 1), &error, &lowDisk)) {
        scenes.SavePrefsFile();
    } else if (lowDisk) {
        myMsg::Tell(*lowDisk, over);
    } else if (!error.isEmpty()) {
        myMsg::Sheet(QStringLiteral("The picture could not be added."), error, QStringLiteral("OK"),
            myMsg::kCautionOk, over);
    }
}

void SetupSceneTimer(SceneState& scenes, QWidget* window)
{
    // The two calls below rely on this one returning after the sheet has closed; run earlier, they
    // would show and save the settings from before the user's changes.
    TimerRequests::program().requestSceneTimer(window);
    scenes.UpdateSceneTimer();
    scenes.SavePrefsFile();
}

} // namespace SceneCommands
