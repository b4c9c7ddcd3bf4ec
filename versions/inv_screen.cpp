/*
 * Holds one set of pixel positions per build, in the member order of InvScreenLayout, and picks
 * one by build.
 */
#include "versions/inv_screen.h"

const InvScreenLayout inv_screen_nl = {31, 167, 183, 365, 110, 36, 126, 35, 73, 189, 219, 390, 313, 219};
const InvScreenLayout inv_screen_de = {26, 142, 178, 330, 90, 31, 106, 30, 63, 184, 209, 325, 288, 214};
const InvScreenLayout inv_screen_fr = {24, 132, 176, 316, 82, 29, 98, 28, 59, 182, 205, 299, 278, 212};

const InvScreenLayout& inv_screen_layout_of(const GamePlaces& build) {
    // Compares addresses, so a copied GamePlaces gets the Dutch record.
    if (&build == &game_places_de) return inv_screen_de;
    if (&build == &game_places_fr) return inv_screen_fr;
    return inv_screen_nl;
}
