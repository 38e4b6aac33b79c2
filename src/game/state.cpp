/*
 * Defines the shared game variables; reset_state repeats their initial values by hand, so a change
 * to one must be made in both places.
 */
#include "game/state.h"

#include "game/random.h"

namespace vqz {

int coin = 0;
int cs[3] = {0, 0, 0};
int ac[3] = {0, 0, 0};
int shop[2] = {0, 0};
int ly = 0;
int news = 0;
int c[4] = {0, kNormal, 0, 0};

void reset_state() {
  coin = 0;
  cs[0] = cs[1] = cs[2] = 0;
  ac[0] = ac[1] = ac[2] = 0;
  shop[0] = shop[1] = 0;
  ly = 0;
  news = 0;
  c[0] = 0;
  c[1] = kNormal;
  c[2] = 0;
  c[3] = 0;
  seed_random(0);
}

}  // namespace vqz
