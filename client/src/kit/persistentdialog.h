#pragma once

#include <QDialog>
#include <QScopedPointer>

class QSettings;

// The base of the client's dialogs: each reopens with the size and position the user last gave
// it and with its named splitters where they were left. Kept in the platform's native per-user
// store under "<class name>/geometry" and "<class name>/geometry/<splitter name>_state".
class PersistentDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PersistentDialog(QWidget *parent = nullptr);
    ~PersistentDialog() override;

    QString geometryKey() const;
    void saveLayout();
    void restoreLayout();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void saveShownLayout();

    QScopedPointer<QSettings> m_settings;
    bool m_shown = false;
};
