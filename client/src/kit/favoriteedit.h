#pragma once

#include "data/core/stringmap.h"

#include <QPointer>
#include <QTextEdit>

class FavoriteModel;
class QAction;
class QActionGroup;
class QComboBox;
class QToolBar;

// A free-text field with the user's favourite phrases of its type in the context menu, capitals
// at sentence starts, an optional formatting toolbar and one text per language.
class FavoriteEdit : public QTextEdit
{
    Q_OBJECT
    Q_PROPERTY(uchar FavoriteId READ favoriteId WRITE setFavoriteId)
    Q_PROPERTY(bool FavoriteToolbar READ favoriteToolbar WRITE setFavoriteToolbar)
    Q_PROPERTY(QString FavoriteLanguages READ favoriteLanguages WRITE setFavoriteLanguages)

public:
    explicit FavoriteEdit(QWidget *parent = nullptr);

    uchar favoriteId() const;
    void setFavoriteId(uchar type);
    bool favoriteToolbar() const;
    void setFavoriteToolbar(bool richText);
    QString favoriteLanguages() const;
    void setFavoriteLanguages(const QString &languages);

    QString currentLanguage() const;
    bool autoCaps() const;
    FavoriteModel *model() const;
    QToolBar *toolbar() const;
    QToolBar *languageBar() const;

    // The texts by language, the one on screen included.
    Data::StringMap languageTexts();
    void setLanguageTexts(const Data::StringMap &texts);

    // The context menu's own part, for the given menu (what contextMenuEvent adds).
    void addFavoriteEntries(QMenu *menu);

public slots:
    void add();
    void edit();
    void insertFavoriteText(QAction *action);
    void showToolbarButtons();
    void changeAutoCaps();
    void positionChanged();
    void textCharFormatChanged(const QTextCharFormat &format);
    void textIndentAdd();
    void textToBold();
    void textToColor();
    void textToFont(const QString &family);
    void textToItalic();
    void textToSize(const QString &size);
    void textToUnderline();
    void textToLink();
    void showLanguages();
    void languageChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // The platform dialogs; tests answer them.
    virtual QString askLink(const QString &current);
    virtual QColor askColor(const QColor &current);

private:
    void mergeFormat(const QTextCharFormat &format);
    void showText(const QString &text);

    uchar m_type = 0;
    QPointer<FavoriteModel> m_model;
    bool m_richText = false;
    QString m_languages;
    QString m_language = QStringLiteral("et");
    QMap<QString, QString> m_texts;
    bool m_autoCaps = true;
    QPointer<QToolBar> m_toolbar;
    QAction *m_bold = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_underline = nullptr;
    QAction *m_indent = nullptr;
    QAction *m_link = nullptr;
    QComboBox *m_size = nullptr;
    QComboBox *m_font = nullptr;
    QPointer<QToolBar> m_languageBar;
    QActionGroup *m_languageGroup = nullptr;
};
