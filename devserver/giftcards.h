#pragma once

// Gift cards at the stand-in: a sold card is a cash order marked "KK" on the firm's gift-card
// patient. The list of 50 with "KK" holds only such cards of the patient named by "id"; a card
// is redeemed by storing (50 action 8) a copy for the new owner that names it in "parentId",
// once: a second redemption of the same card is refused with the reason, and the store keeps
// none of that request's copies. Install after the payments.

class DevServer;

void installGiftCards(DevServer &server);
// ./run: the firm's gift-card patient, who holds the cards sold until they are redeemed.
void seedDemoGiftCards(DevServer &server);
