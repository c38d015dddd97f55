#pragma once

#include <QIcon>
#include <QWidget>

namespace Ui {
class IcoLetter;
}

// One of the practice's patient tags as a small coloured box with a check box: the tag's letter,
// icon, name (tool tip) and colour come from the firm-wide settings "Tags/letter<n>",
// "Tags/icon<n>", "Tags/name<n>" and "Tags/color<n>".
class IcoLetterWidget : public QWidget
{
    Q_OBJECT

public:
    IcoLetterWidget(uint tag, QWidget *parent = nullptr);
    ~IcoLetterWidget() override;

    // A new widget without parent, or none when the tag has neither an icon nor a letter.
    static IcoLetterWidget *create(uint tag);
    static QString tagValue(const QString &prefix, uint tag);
    static QIcon tagIcon(uint tag);

    uint tag() const;
    QIcon icon() const;
    QString letter() const;
    bool isChecked() const;
    void setChecked(bool checked);
    void setCheckDisabled(bool disabled);

signals:
    void stateChanged(int state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    uint m_tag;
    Ui::IcoLetter *ui;
};
