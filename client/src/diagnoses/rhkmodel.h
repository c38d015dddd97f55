#pragma once

// The RHK-10 (ICD-10) catalogue of the login: the working table rhkView built from the cached
// RhkList with the user's favourite marks, the whole catalogue and the favourites as table
// models over it, and the look-ups of a code that other windows use.

#include "client/src/kit/hooktable.h"
#include <QColor>
#include <QSqlTableModel>

#include <functional>

// What the diagnosis catalogue and fields take from the session; the application sets these
// at start, tests set their own.
struct DiagnosesSession : Wiring::Listed<DiagnosesSession>
{
    // The firm's company record has the Estonian entry of the country list: descriptions in
    // Estonian, else in Latin. Unset: Estonian.
    std::function<bool()> isEstonian;
    // The specialist mode (a click into an empty code field then types no start letter).
    std::function<bool()> specialtiesEnabled;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("isEstonian", isEstonian);
        t.member("specialtiesEnabled", specialtiesEnabled);
        return t;
    }

    static DiagnosesSession &instance();
    static bool estonian();
    static bool specialties();
};

// A table model over rhkView: the user role of every cell is the row's rhkID. Every instance
// is known to rebuildView, which makes them read the table made for a new login.
class RhkViewModel : public QSqlTableModel
{
    Q_OBJECT

public:
    ~RhkViewModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The completer's popup lays out every one of the catalogue's rows when its list changes and
    // asks for an index and the row count of each; the table model counts its pending inserts
    // at every call. The counts are kept until the rows or the columns change.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;

public slots:
    // Reads every row at once: the completer finds a code by halving the list, which needs all
    // of it, and a list fetched in pieces would grow under the popup at each keystroke.
    bool select() override;

protected:
    void fetchAll();

    // Prepares rhkView and selects its rows under `filter`.
    RhkViewModel(const QString &filter, QObject *parent);

private:
    mutable int m_rowCount = -1;
    mutable int m_columnCount = -1;
};

// The whole catalogue; favourites show on a light blue background.
class RhkModel : public RhkViewModel
{
    Q_OBJECT

public:
    explicit RhkModel(QObject *parent = nullptr);

    static QColor favoriteColor() { return QColor(85, 159, 255, 40); }

    // Creates rhkView once per connection and marks the codes listed in RhkFavorites again.
    static void prepareView();
    // Drops rhkView and makes it again for a new login; every catalogue model then reads the new rows.
    static void rebuildView();

    // Codes beginning with `code` whose description contains `description`; both texts are
    // bound values, "%" and "_" in them act as wildcards.
    void setSearchFilter(const QString &code, const QString &description);

    // Exact (case and dot) look-up in RhkList; false below 3 characters.
    static bool codeExists(const QString &code);
    // The description in rhkView; empty below 3 characters or when unknown.
    static QString codeDescription(const QString &code);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    bool select() override;

private:
    bool m_searching = false;
    QString m_code;
    QString m_description;
};

// The signed-in user's favourites.
class UserRhkModel : public RhkViewModel
{
    Q_OBJECT

public:
    explicit UserRhkModel(QObject *parent = nullptr);

    // Stores the mark in rhkView and in RhkFavorites and pushes it to the server (66); this
    // model and the shared ones select again.
    void setFavorite(int rhkId, bool favourite);

public slots:
    void addToFavorites(int Id);
    void removeFromFavorites(int Id);
};
