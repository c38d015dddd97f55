#pragma once

// A walk's word to the stand-in program, which runs in a process of its own: started with
// --answer-words, it reads lines from its standard input. "keep N" keeps the next answer to a
// request of type N (DevServer::keepNextAnswer), "send" sends the answers kept
// (DevServer::sendKeptAnswers); each is told back on the standard output ("keeping N", "sent"),
// so that the walk goes on only once it holds. A walk so holds the Fund's answer while it presses
// what a user would press in the meantime.

class DevServer;

void takeAnswerWords(DevServer &server);
