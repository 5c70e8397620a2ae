// A companion built on spxtools for the one-machine-file test: it drives the booster of the
// working directory's machine as the DCC tools do and prints what it got.
//   spx-service-check program <cv> <value>   Program_CV on the programming track
//   spx-service-check read <cv>              Lees_CV: "<value> <the log entry>"
//   spx-service-check pom <address> <cv> <value>   a locomotive's write on the main
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/console.h"
#include "tools/common/spxtools.h"

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  Tool_Start(what == "pom" ? TOOL_POM : TOOL_PROG);
  Booster_From_Spec();
  MenuWindow(4, 18, 70, 1, 3, " check ");
  if (what == "program" && argc == 4) {
    ACK_Circuit();
    PRG_on();
    Program_CV(static_cast<int16_t>(std::atoi(argv[2])), static_cast<int16_t>(std::atoi(argv[3])));
    std::printf("%s\n", pc::screen_row(12).c_str());
  } else if (what == "read" && argc == 3) {
    ACK_Circuit();
    PRG_on();
    int16_t v = Lees_CV(static_cast<int16_t>(std::atoi(argv[2])));
    std::printf("%d %s\n", v, pc::screen_row(12).c_str());
  } else if (what == "pom" && argc == 5) {
    std::memcpy(loc.type, "N1 ", 4);
    loc.address = static_cast<int16_t>(std::atoi(argv[2]));
    B_Init("N1 ");
    B_online();
    comp_nmra_CVAI_Lok(static_cast<int16_t>(std::atoi(argv[3])), static_cast<int16_t>(std::atoi(argv[4])));
  } else {
    std::fprintf(stderr, "usage: spx-service-check program|read|pom ...\n");
    Tool_End(2);
  }
  Tool_End(0);  // the booster off, as every end of a tool leaves it
}
