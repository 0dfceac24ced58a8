#pragma once

#include <QStringList>

#include <vector>

class AddPicWindow;
class QMimeData;
class QWidget;
class SceneState;

// What the picture window and the picture list both do to the pictures:
// deleting after asking, the add dialog, and taking in a drop. Main thread only.
namespace SceneCommands {

// The question before deleting the pictures at the 0-based positions, as
// myMsg shows it: message, explanation, default button and style.
struct DeleteQuestion {
    QString message;
    QString explanation;
    QString defaultCaption;
    int style = 0;
};
DeleteQuestion deleteQuestion(const SceneState& scenes, const std::vector<int>& positions);

// Asks on window (a sheet), then deletes the pictures and closes the gaps,
// shows the current picture and writes the preferences and the picture data.
// An empty list does nothing; a file that cannot be moved leaves every
// picture as it was, and the user is told why.
void DeleteScene(SceneState& scenes, const std::vector<int>& positions, QWidget* window);

// The "Add Picture File(s)" dialog over parent, then the import of what was
// chosen; nothing when cancelled.
void AddFilePictures(AddPicWindow& importer, QWidget* parent);

// Whether a drag carries something the pictures take: local files or
// folders, or picture data.
bool canTake(const QMimeData* data);
// Takes in a drop: local files and folders go to an import run; picture
// data alone is stored at once as "Picture #" + the number it gets, shown
// and saved. Remote addresses are never fetched.
void AddDroppedPictures(SceneState& scenes, AddPicWindow& importer, const QMimeData* data, QWidget* over);

// The "Picture Timer..." command: the picture timer's sheet over window
// (shown while there are pictures; it returns once closed), then, in every
// case, the timer's display follows and the preferences file and the
// picture data are written.
void SetupSceneTimer(SceneState& scenes, QWidget* window);

} // namespace SceneCommands
