#pragma once

// The picker of a visit's work: the work codes done under each work type, with a quantity per
// code, the materials used, and the sum split into what the patient and what the Health
// Insurance Fund pays. The treatment card holds one in its visit editor; the plan's price dialog
// another.

#include "client/src/kit/hooktable.h"
#include "data/records/appoint.h"
#include "data/records/billparts.h"
#include "data/records/tooth.h"

#include <QHash>
#include <QItemSelection>
#include <QStyledItemDelegate>
#include <QWidget>
#include <QWidgetAction>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QTreeView;
class FavoriteModel;

// The Fund's benefit widget as the application offers it: it is put into `frame` and reports the
// patient's remaining benefits through `limits`; the picker hands it the insured person with the
// function it returns. Unset: no widget, the limits stay unknown.
struct PickerBenefitWidget : Wiring::Listed<PickerBenefitWidget>
{
    using Limits = std::function<void(double ravi, double prot, const QByteArray &amountType)>;
    using Patient = std::function<void(const QString &personalCode, bool pensioner)>;
    std::function<Patient(QFrame *frame, const Limits &limits)> make;
    // Asks the widget made in `frame` for its patient's benefit list again: the visit opened may
    // follow one that used some of it.
    std::function<void(QFrame *frame)> reload;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("make", make);
        t.member("reload", reload);
        return t;
    }

    static PickerBenefitWidget &installed();
};

class WorkMaterialsView : public QWidget
{
    Q_OBJECT

public:
    explicit WorkMaterialsView(QWidget *parent = nullptr);
    ~WorkMaterialsView() override;

    void setAppoint(const Data::Appoint &appoint);
    Data::Appoint appoint() const;
    void setCodes(const QHash<quint8, Data::BillRowList> &codes);
    void setMaterials(const QHash<quint8, QList<Data::ToothMaterial>> &materials);
    // The chosen codes with each row's amount set to the quantity the user chose for its code.
    QHash<quint8, Data::BillRowList> codes();
    QHash<quint8, QList<Data::ToothMaterial>> materials() const;
    QHash<QByteArray, quint8> quantities() const;
    double ravi() const;
    double prot() const;
    QByteArray amountType() const;
    void clearCodes();
    void clearSelection();
    void loadVisitFee(const Data::Patient &patient);
    void setMaterialsVisible(bool visible);
    // Hands the insured person to the benefit widget, whose limits then reach HKlimit.
    void setInsuredStatus(const QString &personalCode, bool pensioner);
    // The page of the code list: 0 the Fund's codes, 1 the clinic's services, 2 the benefit codes.
    int page() const;
    // The work type whose codes are listed.
    quint8 currentWorkType() const;

    // The Fund's share of the benefit codes' sum at a rate ("TAVA", "KORGE" by the visit's date),
    // rounded up to the cent on the exact cents; -1 for a rate that takes no share of the sum.
    static qint64 benefitShareCents(qint64 raviCents, const QByteArray &amountType, const QDate &visitDate);
    // What one line costs: the unit price by multiplier and discount ("10%" or an amount; a line of
    // positive quantity never below 0) times the quantity, in cents.
    static qint64 lineCents(const Data::BillRow &row);

    // The form's widgets, for the card and the tests.
    QTreeView *workTypesView() const;
    QTreeView *codesView() const;
    QTreeView *materialsView() const;
    QLineEdit *filterEdit() const;
    QCheckBox *favouritesOnlyBox() const;
    QAbstractButton *pageButton(int page) const;
    QWidget *benefitBox() const;
    QLineEdit *sumEdit(int which) const; // 0 the total, 1 the patient's, 2 the Fund's
    FavoriteModel *favourites() const;

    // Tests choose an entry of the quantity menu instead of running it (null: dismissed).
    static void setMenuRun(const std::function<QAction *(QMenu *menu)> &run);

signals:
    void visitCodesGroupChanged(uchar group, QStringList selectedCodes, QStringList deselectedCodes);
    void visitCodesQty(QHash<quint8, Data::BillRowList> codes, QHash<QByteArray, quint8> quantities);

public slots:
    void updateSums();
    void checkChangeModel(int cash);
    void changeServices(int type);
    void on_visitWorkTypesView_clicked(const QModelIndex &index);
    void visitCodesView_changed(const QItemSelection &selected, const QItemSelection &deselected);
    void updateSelectedMaterials();
    void updateWorkTypesView();
    void on_visitHKFilter_textChanged(const QString &text);
    void HKlimit(double ravi, double prot, const QByteArray &amountType);
    void HKViewContextMenuEvent(const QPoint &pos);

private:
    struct Private;
    Private *d;
    friend class VisitQuantityDelegate;
};

// A quantity entry of the code list's menu: its data is the spin box's value.
class WorkMaterialsAction : public QWidgetAction
{
    Q_OBJECT

public:
    explicit WorkMaterialsAction(QObject *parent);
    ~WorkMaterialsAction() override;

public slots:
    void updateData(int value);
};

// The code column: a check box that mirrors the row's selection, then the code.
class WorkMaterialsDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The quantity column: the code's quantity on chosen rows only.
class VisitQuantityDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    VisitQuantityDelegate(WorkMaterialsView *view, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    WorkMaterialsView *m_view;
    // The hint of a blank cell in the looks it was measured in.
    mutable QSize m_blankHint;
    mutable QFont m_blankFont;
    mutable QSize m_blankDecoration;
    mutable QStyleOptionViewItem::ViewItemFeatures m_blankFeatures;
};
