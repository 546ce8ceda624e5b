/*
 * Holds the service hooks and resets them to guest defaults.
 */
#include "services/q7dienst.h"

namespace quor {

namespace {
tDienstHooks gDienst;
}  // namespace

tDienstHooks& DienstHooks = gDienst;

void DienstInit() { gDienst = tDienstHooks{}; }

}  // namespace quor
