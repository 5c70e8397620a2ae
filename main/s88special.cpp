// S88 specials. Owns S88REG, S88reg, S88EvtScan. Called by the database reader, Configure_Hand
// and the merges; calls EXIT on a full table.
#include "main/s88special.h"

#include <cstdio>

#include "main/spx80g.h"

S88Reg_Record S88REG[S88REG_SIZE];
S88Reg_Record S88reg;
int16_t S88EvtScan = 0;

void Add_S88special(char type, int16_t target, int16_t contact) {
  if (S88EvtScan >= S88REG_SIZE) {
    std::snprintf(txttmp, sizeof txttmp, " Er worden meer dan %d S88-specials gedefinieerd!",
                  S88REG_SIZE);
    EXIT();
  }
  // The scan indexes the module words by the contact: never past the 31 modules.
  if (contact < 0 || contact > S88_CONTACT_MAX) {
    std::snprintf(txttmp, sizeof txttmp, " S88-special %c: contact %d bestaat niet (1..%d) ",
                  type, contact, S88_CONTACT_MAX);
    EXIT();
  }
  S88reg = S88Reg_Record{};
  S88reg.index = S88EvtScan;
  S88reg.type = type;
  S88reg.target = target;
  S88reg.contact = contact;
  S88REG[S88EvtScan++] = S88reg;
}

int16_t S88_aantal = 0;
int16_t Bus = 0;

void Scan_S88specials() {}
