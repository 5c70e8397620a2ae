// Hand controllers. Owns HAND, hand, HA, HAcmd, Hmask, OldMask, LastCmd and the counters.
// Called by the database reader and the hand-editor merge (Configure_Hand); calls L_Adres,
// ReadS88, Add_S88special and EXIT.
#include "main/hand.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/database.h"
#include "main/loc.h"
#include "main/s88special.h"
#include "main/spx80g.h"

Hand_Record HAND[HAND_SIZE];
Hand_Record hand;
Hand_Def HA[16];
char HAcmd[16][HA_TEXT];
int16_t Hmask[HAND_SIZE];
int16_t OldMask[HAND_SIZE];
int16_t LastCmd = 0;
int16_t GameREG = 0;
int16_t S88hREG = 0;
int16_t Game_no = 1;
int16_t HandKey = 0;
int16_t HAstop = 0;
int16_t H_aantal = 0;

namespace {

// The locomotive in loc takes hand n as its driving hand, or as its waiting hand when another
// hand drives it.
void link_hand(int16_t n) {
  if (loc.hand == 0 || loc.hand == n) loc.hand = n;
  else loc.hand2 = n;
  L_Save();
}

int16_t speed_steps(const char* type) {
  if (type[0] == 'M' && type[1] == '5') return 27;
  if (type[0] == 'N' && (type[1] == '1' || type[1] == '3')) return 28;
  return 14;
}

}  // namespace

void Configure_Hand(int16_t n, int16_t type, int16_t address, const char* text, int16_t last) {
  if (n < 1 || n >= HAND_SIZE) return;
  int16_t found = 0;  // record number of the hand's locomotive
  if (type == 0) {
    hand.type = 99;
    if (hand.address == 0 && loc_Max >= 1) {
      L_Nummer(1);
      hand.address = static_cast<int16_t>(std::abs(loc.address));
      link_hand(n);
    }
    hand.min = hand.max = hand.contact = 0;
    if (L_Adres(hand.address, 0) != 0) found = loc.index;
  } else {
    if (address == 0) {
      std::snprintf(txttmp, sizeof txttmp, "handregelaar heeft geen locomotief adres");
      EXIT();
    }
    hand.address = static_cast<int16_t>(std::abs(address));
    hand.steps = 14;
    // A hand whose locomotive is missing links into no record.
    if (L_Adres(hand.address, 0) != 0) {
      found = loc.index;
      hand.steps = speed_steps(loc.type);
      link_hand(n);
    }
    hand.type = type;
    switch (type) {
      case 1:
        hand.contact = 0;
        if (hand.min == 0) hand.min = static_cast<int16_t>(std::atoi(text ? text : ""));
        if (hand.max == 0) hand.max = last;
        if (hand.min == 0) hand.min = 1;
        if (hand.max == 0) hand.max = 2;
        hand.joystick = Game_no++;
        GameREG++;
        break;
      case 2:
      case 3:
      case 4:
        S88hREG++;
        hand.contact = ReadS88(text ? text : "");
        Add_S88special('H', n, hand.contact);
        break;
      default:
        std::snprintf(txttmp, sizeof txttmp, "Handregelaar type %d wordt niet ondersteund. ",
                      type);
        EXIT();
    }
  }
  HAND[n] = hand;
  if (n == 1) {
    HandKey = 1;
    if (found > 0) Actloc = found;
  }
}

int16_t Verwerk_Gamepoort_Hand() { return 0; }
