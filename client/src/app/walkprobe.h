#pragma once

// A read-only window onto the program's widgets for the walk tests, which drive the program by
// real keys and clicks under a window manager and must know where on the screen to press. It
// answers where a widget lies (by its text, object name, accessible name or class, within a window
// by its title) and what a field holds; it never sends an event to a widget, so every key and
// click of a walk comes through the window system as a user's would. It is off unless the
// environment variable ZUVELO_WALK_PROBE names a local socket to listen on.
//
// The questions and answers are one JSON object a line:
//   {"find": {"window": title, "text" | "name" | "accessible" | "class": ..., "index": n,
//             "row": r, "column": c}}
//     or {"find": {"tip": the start of a line of an item's tool tip}}
//     -> {"found": bool, "count": n, "rect": [x, y, w, h], "visible": [x, y, w, h], "value": ...,
//         "enabled": bool, "focus": bool, "hint": [w, h] (the size it asks for), "items": rows of a list or combo box,
//         "chosen": [rows of a view that hold a selected cell, ascending], "scroller": [...],
//         "parts": [a picture's parts: {"name", "rect": [x, y, w, h], "inside": [x, y] (a point
//                   within it)}, e.g. a tooth's surfaces],
//         "window": {...}, ...}
//   {"windows": true} -> {"windows": [{"title", "name", "class", "frame", "geometry", "active",
//                                       "modal", "popup", "visible", "exposed" (shown and drawn),
//                                       "decorated" (the window manager frames it)}, ...]}
//   {"focus": true} -> the active window and the widget with the keyboard focus
//   {"dump": title} -> every shown widget of the window, for writing a walk
//   {"grab": window id, "file": path} -> {"saved": bool}: the window as the program paints it

#include <QObject>

class QLocalServer;
class QLocalSocket;

class WalkProbe : public QObject
{
    Q_OBJECT

public:
    // Listens when the variable is set; nothing otherwise.
    static void startFromEnvironment(QObject *owner);

    // One question's answer (a JSON line without its end).
    static QByteArray answer(const QByteArray &question);

private:
    explicit WalkProbe(QObject *owner);
    bool listen(const QString &path);
    void serve(QLocalSocket *peer);

    QLocalServer *m_server;
};
