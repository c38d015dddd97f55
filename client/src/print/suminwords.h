#pragma once

// A sum of money in Estonian words, as printed documents state a total: "kakssada eurot ja 5
// senti". Every word carries its leading space, so a non-empty text begins with one.

#include <QString>
#include <QStringList>

// Euros ("eurot") or kroons ("krooni"); the cents as a number, none as "00". Outside 0 to 999 999 999.99
// the text is empty.
QString sumInWords(double amount, bool euro);
// One group of up to three digits (0 to 999) and its group word; a group of 0 is empty. "miljon"
// becomes "miljonit" after two or more.
QString groupInWords(int n, const QString &groupWord, const QStringList &digits);
