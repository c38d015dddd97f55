#pragma once

#include <QDialog>

// A dialog that keeps its window geometry in the local settings under "<prefix>/geometry",
// the prefix being the class name unless one is set.
class PersistentDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PersistentDialog(QWidget *parent = nullptr);

    void setKeyPrefix(const QString &prefix);
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString key() const;
    void saveGeometry();

    QString m_prefix;
    bool m_restored = false;
};
