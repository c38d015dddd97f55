#pragma once

#include "client/src/pictures/picturesdialog.h"
#include "ui_picturesdialog.h"

#include <QImage>
#include <QObject>
#include <QPointer>

class PictureScene;
class SaveActions;
class QLabel;
class QButtonGroup;
class QTimer;

// The dialog's state: its form, the picture as loaded and the record whose params hold the edits.
class PicturesDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit PicturesDialogPrivate(QObject *parent)
        : QObject(parent)
    {
    }

    Ui::PicturesDialog ui;
    QImage m_image;
    // Why the picture is not shown (its answer failed or held no picture); empty otherwise.
    QString m_unavailable;
    Data::Image m_record;
    bool m_newImage = false;
    QString m_fileName;
    PictureScene *m_scene = nullptr;
    int m_ortoSector = 0;
    QPointer<QAbstractItemModel> m_model;
    QMap<quint8, Data::Tooth *> m_teeth;
    QButtonGroup *m_modeGroup = nullptr;
    QButtonGroup *m_measureGroup = nullptr;
    QButtonGroup *m_cropGroup = nullptr;
    QButtonGroup *m_typeGroup = nullptr;
    QButtonGroup *m_actionGroup = nullptr;
    QRubberBand *m_rubberBand = nullptr;
    CropDimmer *m_dimmer = nullptr;
    bool m_dragging = false;
    bool m_cropped = false;
    bool m_userZoom = false;
    QPoint m_cropAnchor;
    QStringList *m_files = nullptr;
    QTimer *m_refitTimer = nullptr;
    // A render asked for while one runs waits: the newest settings render next.
    bool m_rendering = false;
    bool m_renderAgain = false;
    bool m_renderAgainFirst = false;
    // The stored measurements are placed on the scene once per record, not at every render.
    bool m_measuresShown = false;
    // A record stored before measurements kept to the picture's own pixels: its points and
    // calibration are of the picture as it was shown then, through the transform it was stored with.
    bool m_shownMeasures = false;
    QTransform m_storedTransform;
    SaveActions *m_saveActions = nullptr;
    QLabel *m_waiting = nullptr;
    QByteArray m_openedState; // editState() when the new picture was opened
};
