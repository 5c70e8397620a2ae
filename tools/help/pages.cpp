// SPX-HELP: the texts of the help pages, as data: each text with its place, colour and kind.
//
// Owns Help_Topics. Read by help.cpp, which draws them, and by the tests, which read the
// example lines marked HS_DATABASE, HS_PARAMETERS and HS_TOKEN with the main program's own
// readers: an example changed here must still be read as the page explains it.
// Texts are code page 437: \x89 is e-trema, \xE6 mu, \xC4 \xB3 \xC2 \xC0 line drawing.
#include <cstddef>

#include "pc/conio.h"
#include "tools/help/help.h"

namespace {

// The conio values give 14 + 16 * 1 = 30 (0x1E): the low four bits are the foreground, the bits
// above them the background. Toon_Pagina hands the number to textattr as it stands. Its background
// must equal the blue that clrscr has just filled the page with; any other background would show
// as a bar exactly as long as the text.
constexpr int16_t GB = YELLOW + 16 * BLUE;   // body
// 15 + 16 * 1 = 31. Colour and kind are independent: "par1 = 1" on W2 has this colour with TX,
// while the line for output 41 has it with DB. Recolouring a text therefore doesn't change what
// the tests do with it, and a new example line needs its kind set as well as this colour.
constexpr int16_t WB = WHITE + 16 * BLUE;    // emphasis, formats and example lines
// 1 + 16 * 3 = 49, blue on cyan. cputs paints just the cells it writes, so the space at both ends
// of a heading text is part of the cyan bar. Trimming it makes the bar start and end hard against
// the letters.
constexpr int16_t KOP = BLUE + 16 * CYAN;    // headings

// The kinds have two-letter aliases to keep a text on one source line. Toon_Pagina doesn't look at
// the kind, so a wrong one leaves the screen unchanged and shows up only with a reader of the
// marked lines.
constexpr char TX = HS_TEKST;
// A text of this kind holds the database line alone. Its Dutch explanation is a separate TX text
// on the same row, as at columns 5 and 44 of I1 or 5 and 35 of W1, because on the same string it
// would be read as further fields. The example must end before that second column: the MO line of
// I1 is 38 characters, columns 5 to 42.
constexpr char DB = HS_DATABASE;
// The first word is a label and not a parameter: "versie:8.0.g" in the ini example of I1,
// "spoorvex" in the command line of O1. The parameters follow it, separated by spaces, so a new
// example needs such a first word too.
constexpr char PR = HS_PARAMETERS;
// For headings that are one complete token with a real value, such as " KO=150 ". Headings with a
// placeholder or a choice, such as " RM=adres / RD=adres " or " SR / NSR ", stay TX because they
// can't be read as one token. Two tokens on one row are two texts: O3 has " SN=31 " at column 3
// and " S88=31 " at column 12.
constexpr char TK = HS_TOKEN;

// Takes the array by reference so that its length is deduced: adding or removing a text needs no
// count to be kept in step, and a plain pointer doesn't compile. The result keeps a pointer to the
// texts and copies none, so the array must outlive it; the ones here have static storage. Being
// constexpr, it lets the page tables be filled before any run-time initialisation.
template <size_t N>
constexpr Help_Pagina pagina(const Help_Regel (&r)[N]) {
  // r decays to a pointer to its first text, and N becomes the bound of the drawing loop in
  // Toon_Pagina. O2 has 14 texts, so aantal is 14 and i runs from 0 to 13. The cast keeps the
  // value up to 32767, far beyond what fits on a screen.
  return Help_Pagina{r, static_cast<int16_t>(N)};
}

// ---- D: the track signal ----

const Help_Regel D1[] = {
    {3, 2, KOP, TX, " DirectDrive: de PC maakt het baansignaal "},
    {3, 4, GB, TX, "Spoorvex heeft geen digitale centrale nodig: de PC maakt het baansignaal"},
    {3, 5, GB, TX, "zelf, als tekenstroom op een seri\x89le poort (de boosterpoort, CB=). Per"},
    {3, 6, GB, TX, "pakket wordt de UART (baudrate, databits, pariteit, stopbits) zo ingesteld"},
    {3, 7, GB, TX, "dat start-, data- en stopbits samen het signaal van het protocol benaderen;"},
    {3, 8, GB, TX, "een booster versterkt het. DTR schakelt de booster, RTS het programmeer-"},
    {3, 9, GB, TX, "spoor, en DSR meldt een kortsluiting."},
    {3, 11, WB, TX, "Signaal                             Baud Frame  Een teken is"},
    {3, 12, GB, TX, "Motorola loc (MO, MN, M5, MX)      38400  6N1   een Motorola-bit (208 \xE6s)"},
    {3, 13, GB, TX, "Motorola wissel, sein, MF, ME     115200  8E2   een Motorola-bit (104 \xE6s)"},
    {3, 14, GB, TX, "Motorola met '-' (MA-, MF-, ME-)   38400  6N1   een trit (208 \xE6s)"},
    {3, 15, GB, TX, "DCC (NB, N1, N3, NF, NA)           16457  8N1   UART-bit 60,8 \xE6s"},
    {3, 16, GB, TX, "DCC met '+' (N1+, NA+, ...)        19200  8N1   UART-bit 52,1 \xE6s"},
    {3, 17, GB, TX, "6N1: 6 databits, geen pariteit, 1 stopbit; 8E2: 8 databits, even, 2 stop."},
    {3, 19, GB, TX, "Het teken achter de decodercode kiest een andere framing:"},
    {3, 20, WB, TX, "'-'"},
    {8, 20, GB, TX, "Motorola wissel-, sein- en functiedecoders op 38400 baud, een"},
    {8, 21, GB, TX, "teken per trit. Geef '-' bij alle vier wissels van een decodergroep."},
    {3, 22, WB, TX, "'+'"},
    {8, 22, GB, TX, "DCC op 19200 in plaats van 16457 baud."},
    {3, 23, GB, TX, "Oude functiedecoders (MF) krijgen zo het Motorola wisselsignaal."},
};

// ---- I: the ini file and the database ----

const Help_Regel I1[] = {
    {3, 2, KOP, TX, " Initialisatie bestanden "},
    {3, 4, WB, TX, "Spoorvex.ini"},
    {15, 4, GB, TX, " : de instellingen die van de hardware afhangen. De eerste"},
    {3, 5, GB, TX, "regel begint met de versie en bevat alleen wat van de standaard afwijkt,"},
    {3, 6, GB, TX, "plus de S88-kalibratie UL=, zodat de klok niet bij elke start gemeten"},
    {3, 7, GB, TX, "wordt (regel 2 en 3: ClockFreq en Gamepoort). Voorbeeld van regel 1:"},
    {5, 8, WB, PR, "versie:8.0.g S88=12:3 8N=2 KO=300 CB=3 UL=1234 "},
    {5, 9, GB, TX, "12 + 3 S88-modules, ontdendering 2, kortsluiting 300 ms, booster COM3"},
    {3, 11, WB, TX, "spoorvex.dbf"},
    {15, 11, GB, TX, " : de baangegevens: draaischijf, handregelaars, locomotieven,"},
    {3, 12, GB, TX, "wissels en seinen, S88-contacten. // begint commentaar; andere regels"},
    {3, 13, GB, TX, "met parameters gelden als opstartparameters. Een andere naam: DBF=naam"},
    {3, 14, GB, TX, "in Spoorvex.ini. Voorbeeld:"},
    {5, 15, WB, DB, "DR=3:13572468"},
    {44, 15, GB, TX, "draaischijf op spoor 3 van 8"},
    {5, 16, WB, DB, "HA:1   2    3  1.05"},
    {44, 16, GB, TX, "handregelaar 1, loc 3: S88 1.05-1.08"},
    {5, 17, WB, DB, "N1  \"ICE\"       3   0   1  0  1 0 0 0"},
    {44, 17, GB, TX, "DCC-loc 3, vooruit, F0 aan"},
    {5, 18, WB, DB, "MO  \"Krokodil\"  24   0  -1  0  0 1 0 0"},
    {44, 18, GB, TX, "Motorola-loc 24, achteruit, F1 aan"},
    {5, 19, WB, DB, "MA     5   1"},
    {44, 19, GB, TX, "Motorola-wissel 5, recht"},
    {5, 20, WB, DB, "NA    17   0   0  2.05"},
    {44, 20, GB, TX, "DCC-wissel 17, afbuigend, S88 2.05"},
    {3, 22, GB, TX, "Ontbreekt Spoorvex.ini, dan schrijft Spoorvex het bij de start. Zonder"},
    {3, 23, GB, TX, "database maakt het 1 loc en 4 wissels als voorbeeld, bewaard bij baan-UIT."},
};

// ---- O: the start parameters ----

const Help_Regel O1[] = {
    {3, 2, GB, TX, "Parameters staan in regel 1 van Spoorvex.ini, op eigen regels in de"},
    {3, 3, GB, TX, "database of achter spoorvex bij de start; de laatste bron telt, bv.:"},
    {5, 4, WB, PR, "spoorvex S88=2:3 KO=500 DCC"},
    {35, 4, GB, TX, "2 + 3 S88-modules, KO 500 ms, DCC"},
    {3, 6, KOP, TX, " Motorola / DCC "},
    {3, 7, GB, TX, "Het protocol van nieuwe wissels en van de voorbeeld-loc (standaard"},
    {3, 8, GB, TX, "Motorola). Elke loc en wissel kiest zelf zijn protocol met zijn TYPE."},
    {3, 10, KOP, TX, " SR / NSR "},
    {3, 11, GB, TX, "SR: bij het omkeren van de rijrichting stopt de loc (snelheid 0)."},
    {3, 12, GB, TX, "NSR (standaard): na het omkeren rijdt de loc met de oude snelheid verder."},
    {3, 14, KOP, TK, " WD=200 "},
    {3, 15, GB, TX, "Zo veel ms blijft de spoel van een wissel bekrachtigd (standaard 200)."},
    {3, 16, GB, TX, "WI=n: n ms tussen het zetten van de wissels bij de eerste baan-AAN;"},
    {3, 17, GB, TX, "negatief: de wissels worden dan niet gezet."},
    {3, 19, KOP, TX, " SFD+ / SFD- "},
    {3, 20, GB, TX, "De vorm van het pakket voor Motorola sein-functiedecoders: het vijfde"},
    {3, 21, GB, TX, "trit is 1 bij SFD+ (standaard) en 0 bij SFD-."},
};

// The numbers in the prose belong to the tokens above them. KO counts in whole seconds, so 150 /
// 1000 gives 0 and the track goes off at once, while 1500 would give 1. 8N + 1 readings is 1 for
// the 8N=0 shown here and 3 for the 8N=2 in the example of I1. Tokens take a decimal point
// (ML=2.0), the Dutch prose a decimal comma (0,2 s).
const Help_Regel O2[] = {
    {3, 3, KOP, TK, " KO=150 "},
    {3, 4, GB, TX, "Meldt de booster kortsluiting (DSR), dan gaat de baan na KO ms uit, in"},
    {3, 5, GB, TX, "hele seconden (de rest vervalt: onder 1000 ms meteen). Daarna probeert"},
    {3, 6, GB, TX, "Spoorvex hem zelf weer aan te zetten na 0,2 s, 0,7 s, 1,2 s ... tot"},
    {3, 7, GB, TX, "3,7 s; een toets stopt dat. KO=0 of negatief: geen automatische herstart."},
    {3, 9, KOP, TK, " ML=2.0 "},
    {3, 10, GB, TX, "Pauze in ms tussen de twee keer dat een Motorola locpakket gestuurd wordt."},
    {3, 12, KOP, TK, " MK=1.0 "},
    {3, 13, GB, TX, "Hetzelfde voor de korte Motorola pakketten van wissels, seinen en"},
    {3, 14, GB, TX, "functiedecoders."},
    {3, 16, KOP, TK, " 8N=0 "},
    {3, 17, GB, TX, "Ontdendering van de S88-contacten: een contact verandert pas na 8N + 1"},
    {3, 18, GB, TX, "lezingen van de nieuwe stand; een korte storing stelt het alleen uit."},
    {3, 19, GB, TX, "Met 0 (standaard) geldt de eerste lezing; N8N zet de standaard terug."},
};

// The drawing and the numbering both follow S88=2:3: modules 1 and 2 on the first bus, 3 to 5 on
// the second. So 2.16 is contact (2 - 1) * 16 + 16 = 32 and 3.01 is 33. Count an escape as one
// character when aligning: \xC2 and the \xC0 below it both land in column 11. A hex escape also
// swallows any following 0-9 or a-f, so the space or bracket after \xC4 matters; before such a
// letter the string must be split.
const Help_Regel O3[] = {
    {3, 3, KOP, TK, " SN=31 "},
    {12, 3, KOP, TK, " S88=31 "},
    {3, 4, GB, TX, "Het aantal S88-modules van 16 contacten op de eerste S88-bus (LPT1),"},
    {3, 5, GB, TX, "standaard 31; beide bussen samen hebben ten hoogste 31 modules."},
    {3, 7, KOP, TK, " S88=2:3 "},
    {13, 7, KOP, TK, " SN=2:3 "},
    {3, 8, GB, TX, "2 modules op de eerste en 3 op de tweede bus. De modules van de tweede"},
    {3, 9, GB, TX, "bus tellen door na die van de eerste:"},
    {5, 11, WB, TX, "LPT1 \xC4\xC2\xC4 bus 1: [1]\xC4[2]"},
    {5, 12, WB, TX, "      \xC0\xC4 bus 2: [3]\xC4[4]\xC4[5]"},
    {3, 14, GB, TX, "Een contact heet module.contact: 2.16 is het laatste contact van bus 1,"},
    {3, 15, GB, TX, "3.01 het eerste van bus 2 (contactnummer (module - 1) * 16 + contact)."},
    {3, 17, GB, TX, "Beide bussen worden tegelijk geklokt; een korte tweede bus is dus vaker"},
    {3, 18, GB, TX, "rond, wat S88-handregelaars sneller laat reageren."},
};

// The address formula divides in whole numbers, two tracks to an address: tracks 1 and 2 both give
// 1 + 228 = 229. The last track letter, O, is 24 and gives 12 + 228 = 240, the top of the range
// named here. W1 names the same range 225 to 240, so the two pages must change together. Row 2 is
// the highest a text may use on these pages, since the PgUp mark is drawn over row 1 afterwards.
const Help_Regel O4[] = {
    {3, 2, KOP, TK, " DR=1:43215678 "},
    {3, 3, GB, TX, "Draaischijf: DR=n:volgorde, n het spoor waar de schijf staat, volgorde de"},
    {3, 4, GB, TX, "sporen met de klok mee (1..9, A=10, B=11 ...; standaard 1234..O). Spoor n"},
    {3, 5, GB, TX, "is adres (n + 1) / 2 + 228; de draaischijf gebruikt adres 225 t/m 240."},
    {3, 7, KOP, TX, " RM=adres / RD=adres "},
    {3, 8, GB, TX, "Het adres van de kraan: RM= Motorola, RD= DCC. Met RM=adres:r wordt de"},
    {3, 9, GB, TX, "kraan bij elke r-de verversing gestuurd in plaats van de volgende loc."},
    {3, 11, KOP, TX, " CB= / CI= "},
    {3, 12, GB, TX, "De COM-poort (1 t/m 4) van de booster, CB= (standaard 1), en van het"},
    {3, 13, GB, TX, "computerinterface, CI= (standaard 2); dezelfde poort voor beide is fout."},
    {3, 14, GB, TX, "Het computerinterface: BA=1200 t/m 38400 (standaard 9600) en 1STP of"},
    {3, 15, GB, TX, "2STP (standaard 2 stopbits)."},
    {3, 17, KOP, TX, " DBF='bestand' "},
    {3, 18, GB, TX, "De naam van de database, standaard spoorvex.dbf. Alleen regel 1 van"},
    {3, 19, GB, TX, "Spoorvex.ini kiest hem; in de database en achter spoorvex telt DBF="},
    {3, 20, GB, TX, "niet. Een naam zonder punt krijgt .dbf erbij."},
};

// Cal= and UL= are explained on two pages: here Cal=n forces a new measurement, and I1 says the
// stored UL= avoids one at each start. Keep them in agreement. As the last page of its topic this
// one gets no PgDn mark, because Pagina 5 is not below the page count of 5.
const Help_Regel O5[] = {
    {3, 3, KOP, TX, " DEBUG / NoDEBUG "},
    {3, 4, GB, TX, "DEBUG toont extra meldingen, bewaart de database onder een naam die een"},
    {3, 5, GB, TX, "teken korter is (spoorvex.db), zodat het origineel blijft, en laat de"},
    {3, 6, GB, TX, ".tmp-bestanden staan. NoDEBUG (standaard) zet het uit."},
    {3, 8, KOP, TX, " Exit / Nexit "},
    {3, 9, GB, TX, "Exit (standaard): een baan-UIT van een P50X-programma zonder baan-AAN"},
    {3, 10, GB, TX, "ervoor be\x89indigt Spoorvex. Nexit: dan gaat alleen de baan uit."},
    {3, 12, KOP, TK, " Cal=10 "},
    {3, 13, GB, TX, "Elke korte wachttijd (in ms) maakt Spoorvex door de S88-bus te klokken:"},
    {3, 14, GB, TX, "het klok- en leessignaal van de S88-bus is de tijdbasis, en de contacten"},
    {3, 15, GB, TX, "worden intussen gelezen. Bij de start meet Spoorvex hoeveel klokstappen"},
    {3, 16, GB, TX, "een ms duurt en bewaart dat als UL= in Spoorvex.ini. Cal=n kiest de"},
    {3, 17, GB, TX, "S88-klok in kHz (standaard 10) en laat opnieuw meten."},
};

// ---- L: locomotives ----

const Help_Regel L1[] = {
    {3, 2, KOP, TX, " Locomotiefdecoder definities "},
    {3, 3, GB, TX, "Een loc is in de database een regel met, gescheiden door spaties:"},
    {5, 4, WB, TX, "TYPE \"naam\" ADRES SLAVE [SLAVETYPE] R H F0 F1 .. F12"},
    {3, 5, WB, TX, "TYPE"},
    {10, 5, GB, TX, "MO MN M5 MX MF ME (Motorola) of NB N1 N3 NF (DCC), eventueel"},
    {10, 6, GB, TX, "met '+' of '-' erachter (zie DirectDrive)"},
    {3, 7, WB, TX, "naam"},
    {10, 7, GB, TX, "tussen dubbele aanhalingstekens, ten hoogste 18 tekens"},
    {3, 8, WB, TX, "ADRES"},
    {10, 8, GB, TX, "het adres van de decoder"},
    {3, 9, WB, TX, "SLAVE"},
    {10, 9, GB, TX, "0: geen; positief: extra decoder; negatief: stuurstand-decoder;"},
    {10, 10, GB, TX, "met een slave volgt zijn decodercode (SLAVETYPE)"},
    {3, 11, WB, TX, "R"},
    {10, 11, GB, TX, "rijrichting: 1 vooruit, -1 achteruit"},
    {3, 12, WB, TX, "H"},
    {10, 12, GB, TX, "de functie die de functieknop van een handregelaar schakelt"},
    {3, 13, WB, TX, "F0 .."},
    {10, 13, GB, TX, "de functies, 0 uit of 1 aan (F0 is het licht; tot F16 kan)"},
    {3, 15, GB, TX, "Voorbeelden:"},
    {5, 16, WB, DB, "N1  \"ICE\"       3    0     1  0  1 0 0 0 0"},
    {49, 16, GB, TX, "DCC, 28 stappen, F0 aan"},
    {5, 17, WB, DB, "M5  \"BR 103\"   14   15 MF  1  2  1 0 0 0 0"},
    {49, 17, GB, TX, "extra decoder MF op adres 15"},
    {5, 18, WB, DB, "N1  \"Sprinter\" 40  -41 NF  1  0  1 0 0 0 0"},
    {49, 18, GB, TX, "stuurstand-decoder NF op 41"},
    {3, 20, GB, TX, "Het teken van SLAVE kiest de combinatie: positief een loc met een extra"},
    {3, 21, GB, TX, "(functie)decoder, negatief een loc met een stuurstandrijtuig. De BR 103"},
    {3, 22, GB, TX, "rijdt met 27 stappen (M5) en schakelt F2 met de functieknop."},
};

// This page holds TX texts only, so no marked example guards its statements and they must be kept
// right by hand. The examples that go with it are on L1: slave 15 MF is positive, an extra
// decoder, and -41 NF is negative, a cab car. For the extra decoder the function number drops by
// 4: F5 of the locomotive switches F1, F8 switches F4.
const Help_Regel L2[] = {
    {3, 2, KOP, TX, " Stuurstand decoder "},
    {3, 3, GB, TX, "Met een negatief SLAVE-adres rijdt de decoder van het stuurstandrijtuig"},
    {3, 4, GB, TX, "met de loc mee: Spoorvex stuurt hem bij elke verandering mee. F9 van de"},
    {3, 5, GB, TX, "loc is dan geen functie maar de richting van het stuurstandrijtuig ten"},
    {3, 6, GB, TX, "opzichte van de loc, 1 of -1 (0 in de database wordt 1). Is het een"},
    {3, 7, GB, TX, "functiedecoder (NF, MF, ME), dan volgen F1 en F2 (de verlichting voor en"},
    {3, 8, GB, TX, "achter) samen met F0 de rijrichting."},
    {3, 10, KOP, TX, " Extra decoder "},
    {3, 11, GB, TX, "Met een positief SLAVE-adres krijgt de loc een extra (functie)decoder:"},
    {3, 12, GB, TX, "F5 t/m F8 van de loc schakelen F1 t/m F4 van de extra decoder."},
    {3, 14, GB, TX, "Voor elke slave maakt Spoorvex zelf een verborgen loc, direct na de loc"},
    {3, 15, GB, TX, "die hem meeneemt: '+ extra' voor een extra decoder, '# stuurstand' voor"},
    {3, 16, GB, TX, "een stuurstand (met DEBUG op het scherm). '+' en '#' vooraan een naam"},
    {3, 17, GB, TX, "horen dus bij de slaves: bij het opslaan valt zo'n teken weg."},
    {3, 19, GB, TX, "Definieer een slave-decoder niet in het computerprogramma (Koploper,"},
    {3, 20, GB, TX, "iTrain, Railroad & Co): Spoorvex stuurt hem zelf met zijn loc mee."},
};

// ---- W: turnouts, signals and signal-function decoders ----

const Help_Regel W1[] = {
    {3, 2, KOP, TX, " Wissel-, sein-, en schakeldecoder definities "},
    {3, 3, GB, TX, "Elke wissel of seinuitgang is in de database een regel:"},
    {5, 4, WB, TX, "TYPE  ADRES  STAND (par1  par2)"},
    {3, 5, WB, TX, "TYPE"},
    {10, 5, GB, TX, "MA Motorola of NA DCC, eventueel met '-' (MA-) of '+' (NA+)"},
    {3, 6, WB, TX, "ADRES"},
    {10, 6, GB, TX, "het wisselnummer, 1 t/m 320 (de draaischijf: 225 t/m 240)"},
    {3, 7, WB, TX, "STAND"},
    {10, 7, GB, TX, "1 recht (groen), 0 afbuigend (rood); Spoorvex onthoudt de stand"},
    {3, 8, WB, TX, "par1"},
    {10, 8, GB, TX, "0 of leeg: wissel; negatief: de spoel blijft zoveel seconden"},
    {10, 9, GB, TX, "langer bekrachtigd; -99: bij elke baan-AAN opnieuw gezet;"},
    {10, 10, GB, TX, "1, 2 of 3: een uitgang van een SFD (volgende pagina)"},
    {3, 11, WB, TX, "par2"},
    {10, 11, GB, TX, "bij par1 = 0 een S88-contact dat de wissel zet: gesloten recht,"},
    {10, 12, GB, TX, "open afbuigend; met '-' ervoor (-2.06) omgekeerd"},
    {3, 14, GB, TX, "Voorbeelden:"},
    {5, 15, WB, DB, "MA    12    1"},
    {35, 15, GB, TX, "Motorola-wissel 12, recht"},
    {5, 16, WB, DB, "NA    17    0"},
    {35, 16, GB, TX, "DCC-wissel 17, afbuigend"},
    {5, 17, WB, DB, "MA    20    1  -5"},
    {35, 17, GB, TX, "spoel 5 seconden langer aan"},
    {5, 18, WB, DB, "NA    33    1   0  2.05"},
    {35, 18, GB, TX, "contact 2.05 zet wissel 33"},
    {5, 19, WB, DB, "MA-   34    0   0 -2.06"},
    {35, 19, GB, TX, "'-'-framing, contact 2.06 omgekeerd"},
    {3, 21, GB, TX, "Een S88-contact zet zijn wissel alleen bij ingeschakelde baan; wat er"},
    {3, 22, GB, TX, "bij uitgeschakelde baan verandert, volgt bij de volgende baan-AAN."},
};

// The four examples fill one decoder group, 41 to 44, which starts at a multiple of four plus one.
// 41 and 42 are separate two-light signals; 43 (par1 2) and 44 (par1 3) form one three-light
// signal, where 1 and 0 give white by the table above them. Changing one state means changing the
// colour named beside it. The function field in wiss.h uses the same codes 1 to 3. \x82 is
// e-acute.
const Help_Regel W2[] = {
    {3, 2, KOP, TX, " SFD decoders "},
    {3, 3, GB, TX, "Een sein-functiedecoder (SFD) heeft vier uitgangen op vier adressen van"},
    {3, 4, GB, TX, "een decodergroep (1-4, 5-8, ...) voor vier tweelichtseinen of twee"},
    {3, 5, GB, TX, "drielichtseinen. Bij elke verandering gaat de stand van alle vier in"},
    {3, 6, GB, TX, "\x82\x82n pakket naar de decoder; Spoorvex onthoudt de standen, ook in de"},
    {3, 7, GB, TX, "database. Een SFD-uitgang heeft geen spoeltijd."},
    {3, 9, WB, TX, "par1 = 1"},
    {13, 9, GB, TX, "uitgang van een tweelichtsein: 1 groen, 0 rood"},
    {3, 10, WB, TX, "par1 = 2"},
    {13, 10, GB, TX, "eerste uitgang van een drielichtsein"},
    {3, 11, WB, TX, "par1 = 3"},
    {13, 11, GB, TX, "tweede uitgang van dat drielichtsein; het paneel toont"},
    {13, 12, GB, TX, "beide 0 rood, eerste 1 en tweede 0 wit, beide 1 groen"},
    {3, 14, GB, TX, "Voorbeelden (decodergroep 41-44):"},
    {5, 15, WB, DB, "MA    41    1   1"},
    {35, 15, GB, TX, "tweelichtsein 41, groen"},
    {5, 16, WB, DB, "MA    42    0   1"},
    {35, 16, GB, TX, "tweelichtsein 42, rood"},
    {5, 17, WB, DB, "MA    43    1   2"},
    {35, 17, GB, TX, "drielichtsein 43/44, eerste uitgang"},
    {5, 18, WB, DB, "MA    44    0   3"},
    {35, 18, GB, TX, "en de tweede: wit op het paneel"},
    {3, 20, GB, TX, "Voor Motorola sein-functiedecoders kiest SFD+ of SFD- de vorm van het"},
    {3, 21, GB, TX, "pakket (zie opstart parameters)."},
};

// ---- H: hand controllers ----

const Help_Regel H1[] = {
    {3, 2, KOP, TX, " Handregelaars "},
    {3, 3, GB, TX, "Tot 16 handregelaars besturen elk \x82\x82n loc: een joystick op de gamepoort"},
    {3, 4, GB, TX, "(type 1: de stand is de snelheid, knop 1 keert om, knop 2 schakelt de"},
    {3, 5, GB, TX, "functie) of vier drukknoppen op S88-contacten (type 2 en 3, volgende"},
    {3, 6, GB, TX, "pagina). De gamepoort wordt afgeraden: het meten kost in elke ronde van"},
    {3, 7, GB, TX, "Spoorvex tijd, en elke joystick moet worden ingesteld (min en max)."},
    {3, 8, GB, TX, "Zet S88-handregelaars liefst op een tweede, korte S88-bus (S88=n:m):"},
    {3, 9, GB, TX, "die wordt met de eerste mee geklokt en is dus vaker rond."},
    {3, 11, GB, TX, "In de database de regels HA-1 t/m HA-9 en HA-A t/m HA-G (ook HA:1):"},
    {5, 12, WB, TX, "HA-n  TYPE  ADRES  CONTACT/MIN  MAX"},
    {3, 13, WB, TX, "TYPE"},
    {12, 13, GB, TX, "1 gamepoort, 2 S88-drukknoppen, 3 S88-draaischakelaar"},
    {3, 14, WB, TX, "ADRES"},
    {12, 14, GB, TX, "de loc van de handregelaar; hij moet in de database staan"},
    {3, 15, WB, TX, "CONTACT"},
    {12, 15, GB, TX, "S88: het eerste van de vier contacten"},
    {3, 16, WB, TX, "MIN MAX"},
    {12, 16, GB, TX, "gamepoort: de stand bij stilstand en bij volle snelheid"},
    {3, 18, GB, TX, "Voorbeelden:"},
    {5, 19, WB, DB, "HA-1   2     3   1.05"},
    {35, 19, GB, TX, "drukknoppen 1.05 t/m 1.08, loc 3"},
    {5, 20, WB, DB, "HA-2   1     7      1    90"},
    {35, 20, GB, TX, "joystick voor loc 7, min 1, max 90"},
    {3, 22, GB, TX, "Handregelaar 1 volgt het toetsenbord: de loc die u op het scherm kiest,"},
    {3, 23, GB, TX, "wordt de loc van handregelaar 1."},
};

// Each example takes four contacts from an allowed start: 3.01 covers 3.01 to 3.04, so the next
// controller can begin at 3.05. Nothing wraps words when the page is drawn, so each row is broken
// by hand; "ver-" and "wisseld" under type 3 are one word over two texts and must be edited
// together. Row 9 is four texts, two combinations each with its meaning, and a longer text would
// run into the next column.
const Help_Regel H2[] = {
    {3, 2, KOP, TX, " S88 handregelaar(s) "},
    {3, 3, GB, TX, "Vier drukknoppen op vier opeenvolgende S88-contacten, te beginnen bij"},
    {3, 4, GB, TX, "contact 1, 5, 9 of 13 van een module:"},
    {5, 6, WB, TX, "knop 1"},
    {12, 6, GB, TX, "sneller"},
    {32, 6, WB, TX, "knop 3"},
    {39, 6, GB, TX, "stop"},
    {5, 7, WB, TX, "knop 2"},
    {12, 7, GB, TX, "langzamer"},
    {32, 7, WB, TX, "knop 4"},
    {39, 7, GB, TX, "SHIFT"},
    {5, 8, WB, TX, "SHIFT + knop 3"},
    {21, 8, GB, TX, "rijrichting omkeren"},
    {5, 9, WB, TX, "SHIFT + knop 1"},
    {21, 9, GB, TX, "volgende loc,"},
    {36, 9, WB, TX, "SHIFT + knop 2"},
    {52, 9, GB, TX, "vorige loc"},
    {5, 10, WB, TX, "knop 1 + 2"},
    {21, 10, GB, TX, "noodstop: baan UIT; bij uitgeschakelde baan: baan AAN"},
    {5, 11, WB, TX, "knop 1 + 2 + 3"},
    {21, 11, GB, TX, "de functie van de functieknop aan of uit"},
    {3, 13, GB, TX, "Blijft knop 1 of 2 ingedrukt, dan volgt na 0,5 s de volgende stap en"},
    {3, 14, GB, TX, "daarna elke 0,2 s een stap; een andere loc kiezen herhaalt elke 0,4 s."},
    {3, 16, WB, TX, "Type 2"},
    {10, 16, GB, TX, "drukknoppen, 0-max: knop 1 en 2 van stop tot de hoogste stap."},
    {3, 17, WB, TX, "Type 3"},
    {10, 17, GB, TX, "draaischakelaar, min-0-max: achteruit zijn knop 1 en 2 ver-"},
    {10, 18, GB, TX, "wisseld; de loc stopt bij 0, de richting wisselt alleen met"},
    {10, 19, GB, TX, "SHIFT + knop 3."},
    {3, 21, GB, TX, "Voorbeelden:"},
    {5, 22, WB, DB, "HA:3   2    14   3.01"},
    {35, 22, GB, TX, "drukknoppen 3.01 t/m 3.04, loc 14"},
    {5, 23, WB, DB, "HA:4   3    24   3.05"},
    {35, 23, GB, TX, "draaischakelaar 3.05 t/m 3.08, loc 24"},
};

// Position in these tables is the page number: Toon_Pagina takes element Pagina - 1. With a single
// page the bottom row shows only the Esc hint, and Help_Key returns to the menu on any key.
const Help_Pagina D_paginas[] = {pagina(D1)};
// A second page here would also change the keys: Help_Key would then page with PgUp and PgDn and
// redraw on unknown keys instead of going back to the menu.
const Help_Pagina I_paginas[] = {pagina(I1)};
// The count in Help_Topics is written by hand and must match this table. With 4 there, O5 could
// not be reached; with 6, PgDn on page 5 would read past the end.
const Help_Pagina O_paginas[] = {pagina(O1), pagina(O2), pagina(O3), pagina(O4), pagina(O5)};
// L1 comes first because it defines the SLAVE field whose sign L2 builds on.
const Help_Pagina L_paginas[] = {pagina(L1), pagina(L2)};
// The order is fixed by the text: W1 sends the reader to the next page for par1 values 1, 2 and 3.
const Help_Pagina W_paginas[] = {pagina(W1), pagina(W2)};
// Here too H1 points to the next page, for the push buttons of types 2 and 3, so H2 must directly
// follow it.
const Help_Pagina H_paginas[] = {pagina(H1), pagina(H2)};

}  // namespace

const Help_Onderwerp Help_Topics[HELP_TOPICS] = {
    {'D', 11, "irectDive (baan)signaal generatie", 1, D_paginas},
    {'I', 13, "nitialisatie bestanden", 1, I_paginas},
    {'O', 15, "pstart parameters", 5, O_paginas},
    {'L', 17, "ocomotiefdecoder initialisatie / definities", 2, L_paginas},
    {'W', 19, "issel-, sein- en schakeldecoder initialisatie / definities", 2, W_paginas},
    {'H', 21, "andregelaars initialisatie / definities", 2, H_paginas},
};
