// Pieces of the track backend shared by track.cpp (booster, line, DCC receiver) and
// track_motorola.cpp (Motorola receiver). Internal to pc/.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/track.h"
#include "pc/uart.h"

namespace pc {

// The backend of a `track` port (one booster and one monitor per port). com.cpp owns it.
std::unique_ptr<UartBackend> track_backend(int com);
// Forgets every port (the packets and the decoded state stay).
void track_reset();

// A stretch of constant level on the line; mark is the idle level (UART 1).
struct TrackRun {
  bool mark;
  Time start;
  Time dur;
};

// What the booster did when a packet began.
struct TrackPower {
  bool powered;
  bool programming;
};

// Appends a packet to the list (counting it in the machine file) and returns its sequence
// number; track_packet_at() finds a packet by that number while it is still in the list.
uint64_t track_record(const TrackPacket& p);
TrackPacket* track_packet_at(uint64_t seq);

// The bursts and the track log (track_bursts.cpp). The receivers hand over every packet once
// it is settled: a DCC packet at its end, a Motorola packet with its repeat (`end` and
// `pause` the repeat's), or alone when it was broken or not repeated (pause kTrackNone), in
// line order per port. `violation` is the unit's (the repeat's when that one broke the rule).
void bursts_unit(const TrackPacket& first, Time end, Time pause, const std::string& violation);
// No packet of the port can start before t any more: silences run out, due lines are written.
void bursts_quiet(int com, Time t);
// The port closes: its bursts close.
void bursts_close(int com);
// A booster change of a track port, a speaker change.
void bursts_booster(int com, Time t, TrackPower now);
void track_log_speaker(Time t, unsigned hz);
// SPX_TRACK_LOG opened (com_reset), and at the end everything written and closed.
void track_log_open();
void track_log_flush();  // every line written that nothing can precede any more
void track_log_end();
// Forgets the bursts (track_reset, track_clear).
void bursts_reset();
void bursts_clear();

// The layout as a fresh machine has it: the decoder on the programming track with its CVs,
// the acknowledge circuit fitted.
struct Machine;
void track_fresh_layout(Machine* m);

// The decoders of one line that take CV writes (track_prog.cpp): the decoder on the
// programming track in service mode, with its acknowledge, and the main track's decoders
// taking writes on the main. Both act on the second of two identical packets in a row, once
// per row.
class CvDecoders {
 public:
  // A valid DCC packet, as it ended (its power is the booster's when it began).
  void packet(const TrackPacket& p, TrackPower now);
  // The booster changed: a decoder that loses its power leaves service mode and stops
  // acknowledging.
  void power(TrackPower now);
  // RI as the acknowledge circuit drives it at time t.
  bool ri(Time t) const;
  // When RI last changed by the acknowledge, if that was after `after` (and by t); else t.
  Time ri_edge(Time after, Time t) const;

 private:
  void service_mode(const TrackPacket& p, bool second);
  void acknowledge(Time end_bit);

  std::vector<uint8_t> last_;  // the packet before, on a powered track; empty: none
  bool last_prog_ = false;
  bool answered_ = false;      // the row of identical packets has had its action
  bool armed_ = false;         // in service mode (a reset came)
  Time ack_from_ = 0, ack_to_ = 0;
};

// A programming-on-the-main write, 1110 11VV CV data, to a DCC locomotive address or a basic
// accessory decoder (10AAAAAA 1AAA0000): kind (kCvWriteLoco/kCvWriteAccessory), address, CV
// 1..1024, value. False for any other packet. The bytes are a valid packet's, check included.
bool dcc_cv_write(const std::vector<uint8_t>& b, int* kind, int* address, int* cv, int* value);

// The Motorola receiver of one line.
class MotorolaReceiver {
 public:
  explicit MotorolaReceiver(int com) : com_(com) {}
  // A run that ended; power: the booster as the run ends.
  void run(const TrackRun& r, TrackPower power);
  // The line has been at `mark` since `since` up to t (no edge in between).
  void idle(bool mark, Time since, Time t);
  // The line ends here: a packet in progress ends, a lonely first copy is reported.
  void finish();
  // A packet of the other protocol began at `start`: a first copy that ended before it was
  // not repeated.
  void other_packet(Time start);
  // The start of a packet under way or waiting for its repeat; t when there is none.
  Time busy_from(Time t) const;

 private:
  struct Bit {
    Time start;
    Time pulse;
    int value;
  };
  bool check_bit(int i, Time period, Time t);
  void end_train(Time t);
  void train_invalid(const char* why, int valid, Time t);
  void packet(Time bit_ns, Time end);
  TrackPacket received(Time bit_ns, Time end, int bits) const;
  void apply(const TrackPacket& p);
  void pending_timeout(Time t);

  int com_;
  bool in_train_ = false;
  bool foreign_ = false;    // not Motorola: passed over up to the next pause
  Time bit_ns_ = 0;         // recovered bit time, 0 while unknown
  Bit bits_[40];
  int nbits_ = 0;
  bool space_open_ = false; // a pulse began and has not ended
  Time space_start_ = 0;
  TrackPower power_{};
  Time last_end_ = 0;       // end of the last packet on this line, 0 none
  // the first copy waiting for its repeat
  bool pending_ = false;
  uint64_t pending_seq_ = 0;
  TrackPacket first_{};
};

// A DCC speed instruction 01DCSSSS as a decoder in 14- or 28-step mode reads it: 0 stop, 1
// emergency stop, 2.. the running steps.
int dcc_speed_code(uint8_t instruction, int steps);
// The locomotive address of a valid DCC packet (bytes with the check) and the index of its
// first instruction byte; false for accessory, idle and reserved packets.
bool dcc_loco_address(const std::vector<uint8_t>& bytes, int* address, int* instruction);

// A Motorola locomotive packet as a decoder reads it (trits as TrackPacket::bytes): speed
// code 0..15, F0 (-1: trit 5 neither 0 nor 1), the format, and in the new format the
// direction (+1/-1, 0: this packet carries none) or the one function it sets (0..3 for F1..F4,
// -1 none) with its state.
struct MotorolaLoco {
  int speed;
  int f0;
  bool new_format;
  int dir;
  int function;
  bool on;
};
MotorolaLoco motorola_loco(const std::vector<uint8_t>& trits);

// The Motorola address code of address 0..255: two bits per trit position, position 1 in
// the lowest bits (0 = "00", 1 = "10", 2 = "01", 3 = "11"); and back (-1: no address).
uint8_t motorola_address_code(int address);
int motorola_address(uint8_t code);

// The pause window for a bit time (208 or 104).
void motorola_pause_window(int bit_us, Time* min, Time* max);

}  // namespace pc
