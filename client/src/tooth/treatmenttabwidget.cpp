/*
 * Holds plan variants as tabs, the tab's text being the title and its page the three texts.
 * setVariants() replaces the tabs and variants() reads them back in their present order, so
 * dragging a tab reorders the list. Adding and renaming ask for a title, closing asks for
 * confirmation, and closeTab() refuses the last tab.
 */
#include "client/src/tooth/treatmenttabwidget.h"

#include "client/src/kit/favoriteedit.h"
#include "client/src/tooth/treatmentvariantwidget.h"

#include <QEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>

TreatmentTabWidget::TreatmentTabWidget(QWidget *parent) : QTabWidget(parent)
{
    setTabsClosable(true);
    setMovable(true);
    setUsesScrollButtons(true);
    auto *corner = new QToolButton(this);
    corner->setObjectName(QStringLiteral("addVariantButton"));
    corner->setIcon(QIcon(QStringLiteral(":/images/images/add_16x16.png")));
    corner->setText(tr("Uus raviplaan"));
    corner->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setCornerWidget(corner, Qt::TopRightCorner);
    // qOverload picks the form without a title, which asks for one; the button's checked flag is
    // dropped.
    connect(corner, &QToolButton::clicked, this, qOverload<>(&TreatmentTabWidget::addTab));
    connect(this, &QTabWidget::tabCloseRequested, this, &TreatmentTabWidget::closeTab);
    // Double clicks on a tab reach the tab bar and not this widget, so a filter has to catch them.
    tabBar()->installEventFilter(this);
    addTab(tr("Raviplaan"));
}

void TreatmentTabWidget::setVariants(const QList<Data::TreatmentPlan::Variant> &variants)
{
    // Counting down keeps the remaining indexes valid as each deleted page takes its tab along.
    // The deletion is immediate, so old pages cannot mix with the new ones in variants().
    for (int i = count() - 1; i >= 0; --i)
        delete widget(i);
    for (const Data::TreatmentPlan::Variant &variant : variants) {
        auto *page = new TreatmentVariantWidget(this);
        page->description()->setHtml(variant.description);
        page->care()->setHtml(variant.care);
        page->summary()->setHtml(variant.summary);
        // The base version is named because this class's addTab() hides it and would also switch
        // to each new tab.
        QTabWidget::addTab(page, variant.title);
    }
    if (variants.isEmpty())
        addTab(tr("Raviplaan"));
}

QList<Data::TreatmentPlan::Variant> TreatmentTabWidget::variants() const
{
    QList<Data::TreatmentPlan::Variant> list;
    for (int i = 0; i < count(); ++i) {
        auto *page = qobject_cast<TreatmentVariantWidget *>(widget(i));
        if (!page)
            continue;
        Data::TreatmentPlan::Variant variant;
        variant.title = tabText(i);
        variant.description = page->description()->toHtml();
        variant.care = page->care()->toHtml();
        variant.summary = page->summary()->toHtml();
        list << variant;
    }
    return list;
}

void TreatmentTabWidget::addTab()
{
    bool ok = false;
    // With two tabs open the suggested title ends in 3. Cancel and an empty title both leave the
    // tabs alone.
    const QString title = QInputDialog::getText(this, tr("Raviplaani pealkiri"), tr("Raviplaani pealkiri"),
                                                QLineEdit::Normal, tr("Raviplaan %1").arg(count() + 1), &ok);
    if (ok && !title.isEmpty())
        addTab(title);
}

void TreatmentTabWidget::addTab(const QString &title)
{
    auto *page = new TreatmentVariantWidget(this);
    setCurrentIndex(QTabWidget::addTab(page, title));
}

void TreatmentTabWidget::closeTab(int index)
{
    if (count() <= 1 || index < 0 || index >= count())
        return;
    QMessageBox box(QMessageBox::Question, tr("Raviplaan"),
                    tr("Oled kindel, et soovid raviplaani \"%1\" eemaldada?").arg(tabText(index)),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    // The tab goes when its page is destroyed, back in the event loop; until then count() and
    // variants() still include it.
    if (box.exec() == QMessageBox::Ok)
        widget(index)->deleteLater();
}

bool TreatmentTabWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonDblClick) {
        // The filter sees the event in the bar's own coordinates, which tabAt() expects. A hit
        // outside the tabs gives -1 and goes the normal way.
        const int index = tabBar()->tabAt(static_cast<QMouseEvent *>(event)->localPos().toPoint());
        if (index < 0)
            return QTabWidget::eventFilter(watched, event);
        bool ok = false;
        const QString title = QInputDialog::getText(this, tr("Raviplaani pealkiri"), tr("Raviplaani pealkiri"),
                                                    QLineEdit::Normal, tabText(index), &ok);
        if (ok && !title.isEmpty())
            setTabText(index, title);
        // Consumed even when the dialog was cancelled, so the bar does no more with it.
        return true;
    }
    return QTabWidget::eventFilter(watched, event);
}
