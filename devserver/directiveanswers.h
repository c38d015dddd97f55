#pragma once

// The stand-in's answers to digital referrals: pushed answers (174) are kept, a new one under a
// new id, a change only while the answer has not gone to the national service; request 173 lists
// a referral's answers by "directiveId"; request 94 action 36 forwards a stored answer by
// "answerId", marking it "xtee" 2. Tests add answers with `addDirectiveAnswer` and read them
// with `directiveAnswers`.

#include "data/records/directiveanswer.h"

class DevServer;
class Store;

void installDirectiveAnswers(DevServer &server);
// Stores the answer under a new id and returns it with that id.
Data::DirectiveAnswer addDirectiveAnswer(Store &store, const Data::DirectiveAnswer &answer);
// The answers of one referral, oldest first; of every referral for 0.
Data::DirectiveAnswerList directiveAnswers(Store &store, quint32 directiveId);
