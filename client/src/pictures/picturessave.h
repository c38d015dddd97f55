#pragma once

// The saving side shared by the viewer and the file dialog: the three save actions on the save
// button (the default per user in "Images/defSaveAction"), the image-bank parameters of a save,
// the five-teeth rule and the texts of the server's refusals.

#include "data/records/image.h"
#include "data/stream/response.h"

#include <QObject>
#include <QString>

#include <functional>

class PildipankDocInput;
class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QMenu;
class QToolButton;
class QWidget;

class SaveActions : public QObject
{
    Q_OBJECT

public:
    // Clears and hides `option`; `accept` saves, `storeBankOnly` forwards to the bank only.
    SaveActions(QToolButton *button, QCheckBox *option, std::function<void()> accept,
                std::function<void()> storeBankOnly, QObject *parent);

    // "pacs", "pacs_pp" or "pp_only"; "pacs" for any other stored value and without an account.
    static QString defaultAction();
    static QString actionText(const QString &code);
    // Whether the two image-bank actions are offered (file dialog: the option is enabled;
    // viewer: the type is not 5). Without an account they never are.
    void setBankOffered(bool offered);
    bool bankOffered() const;
    QAction *action(int index) const;

private:
    void run(const QString &code);
    void updateText();

    QToolButton *m_button;
    QCheckBox *m_option;
    std::function<void()> m_accept;
    std::function<void()> m_storeBankOnly;
    QMenu *m_menu;
    QAction *m_actions[3];
    QAction *m_separator = nullptr;
    QActionGroup *m_defaults = nullptr;
    bool m_account;
    bool m_offered = true;
};

// Every picture this program stored on the server, told once its save was answered, so that each
// strip showing the patient lists it: a picture may be saved from a window the strip did not open
// (the folder poller's pages, another strip of the patient).
class StoredPictures : public QObject
{
    Q_OBJECT

public:
    static StoredPictures *instance();
    void tell(const Data::Image &image) { emit stored(image); }

signals:
    void stored(const Data::Image &image);
};

namespace PictureSaving {

// The five-teeth rule: a sixth checked button is unchecked with a message. True when kept.
bool limitTeeth(QButtonGroup *group, QAbstractButton *clicked, QWidget *parent);
// The checked tooth buttons' texts joined by ","; empty when none.
QByteArray toothList(QButtonGroup *group);
// The doctor input's errors as one message; empty when it has none (only checked when `option`).
QString doctorErrors(const PildipankDocInput *input);
// The ordering and reporting doctors into the params (when given).
void setDoctors(Data::Image &image, const PildipankDocInput *input);
// "PP" and "accPrefix" by the option; `always` writes "PP" "false" too (the file dialog).
void setBankParams(Data::Image &image, bool option, bool always);
// The text of a refused save: by the answer's "exception", else its "message".
QString refusalText(const Data::Response &response);

} // namespace PictureSaving
