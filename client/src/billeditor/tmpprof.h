/*
 * Adds up elapsed milliseconds per label: a scope object times its own lifetime and, on
 * destruction, adds it to one shared table that can be printed.
 */
#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <cstdio>
struct ProfAcc { static QHash<QByteArray,double> &m(){ static QHash<QByteArray,double> h; return h;} static void dump(){ for(auto it=m().begin(); it!=m().end(); ++it) std::fprintf(stdout,"PROF %-30s %8.2f\n", it.key().constData(), it.value()); } };
struct ProfScope { QByteArray n; QElapsedTimer t; ProfScope(const char*x):n(x){t.start();} ~ProfScope(){ ProfAcc::m()[n]+=t.nsecsElapsed()/1e6; } };
#define PROF(x) ProfScope prof_##__LINE__(x)
