#pragma once

// The calendar's two time units, read from the server settings on every call: a row spans
// "Calendar/visibleinterval" minutes (the user's), a visit's appLength counts units of
// "Calendar/interval" minutes (the firm's). Widget-free, so the model, the view, the dialogs and
// the stand-in's tests share one arithmetic.

#include <QDate>
#include <QStringList>
#include <QTime>

// "workFav/Start" plus row x visible interval x factor, wrapping past midnight.
QTime calendarRowTime(int row, int factor = 1);
// Rows from "workFav/Start" up to and including "workFav/End".
int calendarRowCount(int factor = 1);
// Minutes of one length unit; a setting that is not positive counts as 15.
int calendarInterval();
// Minutes of one row: a positive multiple of calendarInterval(), else calendarInterval() itself
// (the refusal is logged once per value).
int calendarVisibleInterval();
// Length units per row, at least 1.
int calendarSlotRatio();

// Rows a visit of `units` length units covers: max(1, ceil(units / ratio)).
int calendarRowsForUnits(int units, int ratio);
// Length units of the rows r1..r2: (r2 - r1 + 1) x ratio.
int calendarUnitsForRows(int firstRow, int lastRow, int ratio);

// Estonia's public holidays by the statute's rule (fixed dates, Good Friday, Easter Sunday,
// Pentecost), for any year.
bool isPublicHoliday(const QDate &date);
// The holidays of 2017-2026 as "d.M.yy", in date order.
QStringList publicHolidays();
