#pragma once

// The radiology procedure codes and their captions: the client's order form lists them, and the
// practice server names a study's procedure by them in the imaging rooms' worklist.

#include <QMap>
#include <QString>

// Code (or group key) to caption: three groups and 63 procedure codes.
QMap<QString, QString> radiologyCodeTable();
