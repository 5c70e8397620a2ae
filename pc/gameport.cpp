// The game port: four one-shots and four buttons, with their script inputs.
#include "pc/gameport.h"

#include <sstream>
#include <string>

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/script.h"

namespace pc {

namespace {

// Computes the state of four joystick one-shots on demand instead of running timers. A port write
// notes the virtual time, and a read compares the present time with that moment plus a length
// derived from each axis position. Positions and buttons are kept in the machine state, where the
// joy_ functions set and query them. The script verbs end in the same setters, and gameport_reset
// connects the port and the verbs.
constexpr int GP_BUTTON_SHIFT = 4;

// Only the moment of the last write is the port's own; the rest is in the machine file.
struct GamePort {
  bool fired;
  Time fired_at;
};

GamePort g_gp;

int clamp_position(int p) { return p < 0 ? 0 : p > 255 ? 255 : p; }

// Joysticks count from 1 but k from 0: an axis is passed as it is, a button as button - 1.
bool valid(int joystick, int k) { return joystick >= 1 && joystick <= kJoysticks && (k == 0 || k == 1); }

// Bits 0 to 3 are set while a one-shot runs: a = 3 is joystick 2, axis 1. Before the first write
// they are 0. With no button pressed the high nibble is F; button 1 of joystick 1 makes it E.
uint8_t gp_read(void*, uint16_t) {
  const Machine* m = machine();
  uint8_t v = 0;
  if (g_gp.fired) {
    Time t = now();
    for (int a = 0; a < 4; ++a)
      if (t < g_gp.fired_at + joy_oneshot_ns(m->joy_axis[a / 2][a % 2])) v |= static_cast<uint8_t>(1 << a);
  }
  // buttons pull their line low
  v |= static_cast<uint8_t>((~m->joy_buttons & 0x0F) << GP_BUTTON_SHIFT);
  return v;
}

// The value written does not matter; each write restarts all four one-shots.
void gp_write(void*, uint16_t, uint8_t) {
  g_gp.fired = true;
  g_gp.fired_at = now();
}

// ---- script inputs ----

bool joystick_number(const std::string& w, int* n) {
  if (w == "1" || w == "2") {
    *n = w[0] - '0';
    return true;
  }
  return false;
}

bool position_value(const std::string& w, int* p) {
  // stoi throws on an empty string, and three digits cannot overflow it. "300" passes here and is
  // refused by the range test.
  if (w.empty() || w.size() > 3 || w.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *p = std::stoi(w);
  return *p <= 255;
}

struct JoyArgs {
  int joystick = 0, axis = 0, position = 0;
};

std::string parse_joy(const std::string& args, JoyArgs* j) {
  std::istringstream in(args);
  std::string n, axis, value, extra;
  // Reading a fourth word must fail, so exactly three are accepted. An empty result means the
  // arguments are good.
  if (!(in >> n >> axis >> value) || (in >> extra)) return "joy <n> x|y <0..255> is expected";
  if (!joystick_number(n, &j->joystick)) return "'" + n + "': joystick 1 or 2 is expected";
  if (axis != "x" && axis != "y") return "'" + axis + "': axis x or y is expected";
  j->axis = axis == "x" ? 0 : 1;
  if (!position_value(value, &j->position)) return "'" + value + "': a position 0..255 is expected";
  return std::string();
}

std::string check_joy(const std::string& args) {
  JoyArgs j;
  return parse_joy(args, &j);
}

void apply_joy(const std::string& args) {
  JoyArgs j;
  // The message is dropped, so the arguments should have passed check_joy before.
  parse_joy(args, &j);
  joy_set_axis(j.joystick, j.axis, j.position);
}

struct ButtonArgs {
  int joystick = 0, button = 0;
  bool on = false;
};

std::string parse_button(const std::string& args, ButtonArgs* b) {
  std::istringstream in(args);
  std::string n, button, state, extra;
  if (!(in >> n >> button >> state) || (in >> extra)) return "button <n> 1|2 on|off is expected";
  if (!joystick_number(n, &b->joystick)) return "'" + n + "': joystick 1 or 2 is expected";
  if (button != "1" && button != "2") return "'" + button + "': button 1 or 2 is expected";
  b->button = button[0] - '0';
  if (state != "on" && state != "off") return "'" + state + "': on or off is expected";
  b->on = state == "on";
  return std::string();
}

std::string check_button(const std::string& args) {
  ButtonArgs b;
  return parse_button(args, &b);
}

void apply_button(const std::string& args) {
  ButtonArgs b;
  parse_button(args, &b);
  joy_set_button(b.joystick, b.button, b.on);
}

}  // namespace

Time joy_oneshot_ns(int position) {
  return kJoyBaseNs + kJoyStepNs * static_cast<Time>(clamp_position(position));
}

void gameport_reset() {
  // Forgets the last write but leaves the positions and buttons in the machine state.
  g_gp = GamePort{};
  map_ports(kGamePort, 1, &g_gp, gp_read, gp_write);
  script_add_verb(ScriptVerb{"joy", check_joy, apply_joy});
  script_add_verb(ScriptVerb{"button", check_button, apply_button});
}

bool joy_set_axis(int joystick, int axis, int position) {
  if (!valid(joystick, axis)) return false;
  // A position out of range is clamped, while a wrong joystick or axis is refused.
  machine()->joy_axis[joystick - 1][axis] = static_cast<uint8_t>(clamp_position(position));
  return true;
}

bool joy_set_button(int joystick, int button, bool pressed) {
  if (!valid(joystick, button - 1)) return false;
  // Two bits per joystick: joystick 2, button 1 gives shift 2, so bit value 4.
  uint8_t bit = static_cast<uint8_t>(1 << ((joystick - 1) * 2 + (button - 1)));
  uint8_t& b = machine()->joy_buttons;
  b = static_cast<uint8_t>(pressed ? b | bit : b & ~bit);
  return true;
}

int joy_axis(int joystick, int axis) {
  // -1 cannot be mistaken for a position, since stored ones are 0 to 255.
  if (!valid(joystick, axis)) return -1;
  return machine()->joy_axis[joystick - 1][axis];
}

bool joy_button(int joystick, int button) {
  // A wrong number reads the same as a button not pressed.
  if (!valid(joystick, button - 1)) return false;
  return machine()->joy_buttons & (1 << ((joystick - 1) * 2 + (button - 1)));
}

}  // namespace pc
