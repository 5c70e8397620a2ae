// SPX-HELP: the menu of help topics, their pages and the table of the 256 characters.
//
// help.cpp owns the state (topic and page) and the drawing; pages.cpp owns the page texts as
// data. The program (spx-help.cpp) draws the menu with Help_Start and hands every byte that
// getch delivers to Help_Key: an extended key is 0 and then its scan code, two keys here, so
// Up (scan code 72) in the menu is an 'H'. The tests drive Help_Key in the same way.
#pragma once

#include <cstdint>

// What a text on a page is. Example lines are marked so that the tests can read them with the
// main program's own readers.
enum Help_Soort : char {
  HS_TEKST = ' ',        // text
  HS_DATABASE = 'D',     // a line of the database file
  HS_PARAMETERS = 'P',   // a parameter text: label, then tokens (ini line, command line)
  HS_TOKEN = 'T',        // a heading that is a token, most with its built-in default
};

// One text of a page: column and row (1-based), colour as an attribute (foreground + 16 *
// background), kind, and the code page 437 text.
struct Help_Regel {
  int16_t x, y;
  int16_t kleur;
  char soort;
  const char* tekst;
};

struct Help_Pagina {
  const Help_Regel* regels;
  int16_t aantal;
};

// A menu entry and its pages.
struct Help_Onderwerp {
  char letter;
  int16_t rij;       // row of the entry, at column 10
  const char* rest;  // the entry after its letter
  int16_t paginas;
  const Help_Pagina* pagina;
};

constexpr int HELP_TOPICS = 6;
extern const Help_Onderwerp Help_Topics[HELP_TOPICS];

// The state: Onderwerp is 0 in the menu, 'A' in the character table, else the topic's letter;
// Pagina is the topic's page, 1 up to its page count.
extern int16_t Onderwerp;
extern int16_t Pagina;

// Draws the menu.
void Help_Start();
// Takes one key; 0 when it ended the program (Esc in the menu), else 1.
int16_t Help_Key(int16_t c);
