/*
 * Shows four charts of the same teeth on four tabs and gathers what the user changes into sparse
 * records, one for each changed tooth. A scene is built the first time its tab is opened or drawn
 * to a pixmap, from the teeth and renderer given to setTeeth, which therefore has to come before
 * the first show. Scenes report changes by signal; updateStatusChanges copies the new values from
 * the shared teeth into the records and then emits its own signals.
 */
#include "client/src/chart/toothstatusview.h"

#include "client/src/chart/occlusionchart.h"
#include "client/src/chart/periochart.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "ui_toothstatusview.h"

#include <QEvent>
#include <QGraphicsView>
#include <QPainter>

namespace {

QPixmap swatch(const QColor &colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawRect(0, 0, 10, 10);
    painter.fillRect(1, 1, 10, 10, colour);
    return pixmap;
}

QColor biteColour(quint8 id)
{
    SharedToothData *shared = SharedToothData::instance();
    if (!shared)
        return QColor();
    return toothActionColor(SharedToothData::findAction(shared->chartItemActions(), 76, id));
}

// Scene units left of a periodontal chart's rectangle that its titles take.
const qreal LeftTitles = 30;

} // namespace

void StatusLabel::updateData(const QString &text)
{
    setText(text);
    // Eight pixels a character: 20 characters give 160. This fixed width replaces the one set by
    // setGeometry in the constructor; an empty text hides the label.
    setFixedWidth(8 * text.size());
    setVisible(!text.isEmpty());
}

ToothStatusView::ToothStatusView(QWidget *parent) : QTabWidget(parent), ui(new Ui::ToothStatusView)
{
    ui->setupUi(this);
    m_label = new StatusLabel(ui->tabStatus);
    m_label->setStyleSheet(QStringLiteral("background: white; border: 1px solid black; font: bold; font-size: 12px;"));
    m_label->setGeometry(10, 16, 160, 30);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->hide();
    if (SharedToothData *shared = SharedToothData::instance())
        connect(shared, &SharedToothData::updateLabel, m_label, &StatusLabel::updateData);

    ui->labelHpix1->setPixmap(swatch(biteColour(1)));
    ui->labelHpix2->setPixmap(swatch(biteColour(2)));
    QPixmap smile(12, 12);
    smile.fill(QColor(208, 42, 93, 255));
    ui->checkH1->setIcon(QIcon(smile));
    QPixmap rest(12, 12);
    rest.fill(QColor(255, 163, 177, 200));
    ui->checkH2->setIcon(QIcon(rest));

    ui->spinH1->setEnabled(!m_readOnly);
    ui->spinH2->setEnabled(!m_readOnly);

    // A resize fits each chart to its tab again (and unzooms a periodontal chart).
    for (int i = 0; i < 4; ++i)
        view(i)->viewport()->installEventFilter(this);
    // Connected after setupUi, so nothing is built while the teeth are still unset; showEvent
    // builds the first tab.
    connect(this, &QTabWidget::currentChanged, this, &ToothStatusView::tabChanged);
}

ToothStatusView::~ToothStatusView()
{
    // The records belong to this view. Deleting ui frees just the struct: the widgets, and the
    // scenes parented to them, go with the QObject tree.
    clearChangedTeeth();
    delete ui;
}

void ToothStatusView::setTeeth(const ToothDataList &teeth, ToothRenderer *renderer)
{
    m_teeth = teeth;
    m_renderer = renderer;
}

QGraphicsView *ToothStatusView::view(int index) const
{
    switch (index) {
    case 1:
        return ui->tabParoUpper;
    case 2:
        return ui->tabParoLower;
    case 3:
        return ui->tabHambumus;
    default:
        return ui->tabStatus;
    }
}

// Null until the tab's scene was built. An index outside 0 to 3 gives the status scene, so callers
// check the range themselves where it matters.
AbstractToothScene *ToothStatusView::scene(int index) const
{
    switch (index) {
    case 1:
        return m_upperScene;
    case 2:
        return m_lowerScene;
    case 3:
        return m_occlusionScene;
    default:
        return m_statusScene;
    }
}

void ToothStatusView::connectScene(AbstractToothScene *scene)
{
    // setReadOnly reaches just the scenes that exist, so one made later takes the state here.
    scene->setEnabled(!m_readOnly);
    connect(scene, &AbstractToothScene::changesRecorded, this, &ToothStatusView::updateStatusChanges);
    connect(scene, &AbstractToothScene::activateObject, this, &ToothStatusView::activateObject);
    connect(scene, &AbstractToothScene::triggerDiagnoses, this, &ToothStatusView::triggerDiagnoses);
}

// Both periodontal charts zoom together; a scene asked for the state it is in emits nothing,
// which ends the exchange.
void ToothStatusView::linkZoom(PToothScene *scene, PToothScene *other)
{
    if (!other)
        return;
    scene->setZoom(other->isZoomed());
    connect(scene, &PToothScene::actionTriggered, other, &PToothScene::setAction);
    connect(other, &PToothScene::actionTriggered, scene, &PToothScene::setAction);
}

void ToothStatusView::tabChanged(int index)
{
    // Read before the switch builds the scene; the range test comes first since scene(-1) would
    // return the status scene.
    const bool fresh = index >= 0 && index < 4 && !scene(index);
    switch (index) {
    case 0:
        if (!m_statusScene) {
            m_statusScene = new ToothScene(0, m_teeth, m_renderer, ui->tabStatus);
            connectScene(m_statusScene);
            ui->tabStatus->setScene(m_statusScene);
        }
        break;
    case 1:
        if (!m_upperScene) {
            m_upperScene = new PToothScene(true, m_teeth, m_renderer, ui->tabParoUpper);
            connectScene(m_upperScene);
            ui->tabParoUpper->setScene(m_upperScene);
            linkZoom(m_upperScene, m_lowerScene);
        }
        break;
    case 2:
        if (!m_lowerScene) {
            m_lowerScene = new PToothScene(false, m_teeth, m_renderer, ui->tabParoLower);
            connectScene(m_lowerScene);
            ui->tabParoLower->setScene(m_lowerScene);
            linkZoom(m_lowerScene, m_upperScene);
        }
        break;
    case 3:
        if (!m_occlusionScene) {
            m_occlusionScene = new HToothScene(m_teeth, m_renderer, ui->tabHambumus);
            connectScene(m_occlusionScene);
            m_occlusionScene->setLineSpinBoxes(ui->spinH1, ui->spinH2);
            ui->tabHambumus->setScene(m_occlusionScene);
            connect(ui->checkH1, &QCheckBox::toggled, m_occlusionScene, &HToothScene::setLine0Visible);
            connect(ui->checkH2, &QCheckBox::toggled, m_occlusionScene, &HToothScene::setLine1Visible);
        }
        break;
    default:
        return;
    }
    fitView(index, fresh);
}

void ToothStatusView::fitView(int index, bool fresh)
{
    AbstractToothScene *s = scene(index);
    if (!s)
        return;
    QGraphicsView *graphics = view(index);
    auto *perio = qobject_cast<PToothScene *>(s);
    QRectF chart = s->sceneRect();
    if (!perio || chart.width() <= 0) {
        graphics->fitInView(chart, Qt::KeepAspectRatio);
        return;
    }
    // A periodontal chart is far taller than wide: fitted whole it would be a narrow strip in the
    // middle of its pane. It takes the pane's width and scrolls down; a zoomed one stays zoomed.
    // The row titles and the depth scale are written left of the teeth row's own rectangle.
    chart.adjust(-LeftTitles, 0, 0, 0);
    // What is at the pane's top stays there; a chart just made starts at its top.
    const qreal top = fresh ? chart.top() : graphics->mapToScene(0, 0).y();
    const qreal width = qMax(1, graphics->viewport()->width() - 2);
    // With a pane 802 wide and a chart of 400, titles included, 800 / 400 gives 2, or 4 when
    // zoomed.
    const qreal scale = width / chart.width() * (perio->isZoomed() ? 2 : 1);
    // scale() multiplies what is there, so the old transform is cleared first; top had to be read
    // through it before that.
    graphics->resetTransform();
    graphics->scale(scale, scale);
    // centerOn wants the middle, so half the visible height is added to top: a pane 600 high at
    // scale 2 shows 300 units, and top + 150 is centred.
    graphics->centerOn(chart.center().x(), top + graphics->viewport()->height() / scale / 2);
}

// currentChanged does not come for the tab that is already current, so showing the view builds or
// refits it.
void ToothStatusView::showEvent(QShowEvent *event)
{
    QTabWidget::showEvent(event);
    tabChanged(currentIndex());
}

void ToothStatusView::keyPressEvent(QKeyEvent *event)
{
    if (!takeUnhandledReturn(event))
        QTabWidget::keyPressEvent(event);
}

bool ToothStatusView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        for (int i = 0; i < 4; ++i) {
            if (watched != view(i)->viewport())
                continue;
            // Unzoomed before fitView, which reads isZoomed for its factor. A scene not built yet
            // gives null here, and fitView returns at once for it.
            if (auto *perio = qobject_cast<PToothScene *>(scene(i)))
                perio->setZoom(false);
            fitView(i);
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

// Returns the record that gathers this tooth's changes, making it at the first one; null for an id
// not among the teeth.
Data::Tooth *ToothStatusView::changedRecord(quint8 objectId)
{
    Data::Tooth *current = m_teeth.value(objectId, nullptr);
    if (!current)
        return nullptr;
    Data::Tooth *changed = m_changedTeeth.value(objectId, nullptr);
    if (!changed) {
        changed = new Data::Tooth;
        m_changedTeeth.insert(objectId, changed);
        changed->setObjectId(objectId);
        changed->setTypeId(1);
    }
    // Copied at each call, since the number can be swapped after the record was made.
    changed->setToothId(current->toothId());
    return changed;
}

void ToothStatusView::updateStatusChanges(const ToothChanges &changes)
{
    bool any = false;
    for (const ToothChange &change : changes) {
        if (Data::Tooth *changed = changedRecord(change.objectId)) {
            // The value comes from the shared tooth, not from the change, so the tooth has to be
            // updated before this is called.
            changed->setSideAction(change.actionGroupId, change.sideId,
                                   m_teeth.value(change.objectId)->sideAction(change.actionGroupId, change.sideId));
            any = true;
        }
    }
    if (!any)
        return;
    // One change names its group, several send their groups together: five changes give one
    // actionGroupsChanged and one dataChanged.
    if (changes.size() == 1)
        emit actionGroupChanged(changes.first().actionGroupId);
    else
        emit actionGroupsChanged(changedGroups(changes));
    emit dataChanged();
}

void ToothStatusView::updateStatusData(uchar objectId, uchar actionGroupId, uchar sideId)
{
    Data::Tooth *changed = changedRecord(objectId);
    if (!changed)
        return;
    changed->setSideAction(actionGroupId, sideId, m_teeth.value(objectId)->sideAction(actionGroupId, sideId));
    emit actionGroupChanged(actionGroupId);
    emit dataChanged();
}

void ToothStatusView::updateAdditionalData(uchar objectId, const QByteArray &type, const QString &value)
{
    Data::Tooth *changed = changedRecord(objectId);
    if (!changed)
        return;
    changed->setAdditionalValue(type, value);
    emit dataChanged();
}

void ToothStatusView::updateScenes()
{
    for (AbstractToothScene *s : {static_cast<AbstractToothScene *>(m_statusScene), static_cast<AbstractToothScene *>(m_upperScene),
                                  static_cast<AbstractToothScene *>(m_lowerScene)})
        if (s)
            s->update();
    if (m_occlusionScene) {
        // Every occlusion group lays itself out again from its record.
        m_occlusionScene->advance();
        m_occlusionScene->update();
    }
}

// The state is stored as well as applied, because charts whose tabs are still unopened take it
// from m_readOnly in connectScene.
void ToothStatusView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    ui->spinH1->setEnabled(!readOnly);
    ui->spinH2->setEnabled(!readOnly);
    for (int i = 0; i < 4; ++i)
        if (AbstractToothScene *s = scene(i))
            s->setEnabled(!readOnly);
    // A chart that takes no click (a status saved or closed) names no choice for one and shows
    // no pen: a disabled scene sends the tooth under the pointer no leave of its own.
    if (readOnly)
        SharedToothData::clearHoverInfo();
}

void ToothStatusView::clearChangedTeeth()
{
    // Deletes the records but not the teeth their values were copied from; the map is emptied at
    // once because its pointers now dangle.
    qDeleteAll(m_changedTeeth);
    m_changedTeeth.clear();
}

void ToothStatusView::setViewsForegroundBrush(const QBrush &brush)
{
    for (int i = 0; i < 4; ++i)
        view(i)->setForegroundBrush(brush);
}

// Set on the views, not the scenes, so tabPixmap, which renders the scene itself, shows neither
// this brush nor the foreground one.
void ToothStatusView::setBackgroundBrush(const QBrush &brush)
{
    for (int i = 0; i < 4; ++i)
        view(i)->setBackgroundBrush(brush);
}

QPixmap ToothStatusView::tabPixmap(int index)
{
    // Builds the scene if its tab was never opened, without switching to it. An index outside 0 to
    // 3 builds nothing and falls back to the status chart, or to a null pixmap if that is not
    // there yet.
    tabChanged(index);
    AbstractToothScene *s = scene(index >= 1 && index <= 3 ? index : 0);
    if (!s)
        return QPixmap();
    const QBrush background = s->backgroundBrush();
    // The scene is also the one on screen, so the white is temporary and the old brush goes back
    // after drawing.
    s->setBackgroundBrush(Qt::white);
    const QRectF rect = s->sceneRect();
    QPixmap pixmap(qRound(rect.width()), qRound(rect.height()));
    {
        // The inner block ends the painter before the pixmap is returned.
        QPainter painter(&pixmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        s->render(&painter, QRectF(pixmap.rect()), rect, Qt::KeepAspectRatio);
    }
    s->setBackgroundBrush(background);
    return pixmap;
}
