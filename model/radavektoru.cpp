/*
 * Computes a pair's length and creates, frees and counts the linked lists, whose nodes never free
 * each other.
 */
#include "model/radavektoru.h"

#include <cmath>

RadaVektoru::RadaVektoru(vektor start, vektor end, RadaVektoru* next)
    : StartVec(start), EndVec(end), Next(next) {
    ResetLengthP();
}

void RadaVektoru::ResetLengthP() {
    // Start extents of 3 and 4 give 5.
    LengthP = static_cast<float>(std::sqrt(static_cast<double>(StartVec.extentSq())));
}

namespace zeltra {

RadaVektoru* PushPair(RadaVektoru*& head, vektor start, vektor end) {
    // The old head is read as Next before head is overwritten.
    head = new RadaVektoru(start, end, head);
    return head;
}

void FreePairList(RadaVektoru*& head) {
    while (head != nullptr) {
        // Saved first, since the node's Next is gone after the delete.
        RadaVektoru* next = head->Next;
        delete head;
        head = next;
    }
}

void FreeVektoryList(Vektory*& head) {
    while (head != nullptr) {
        Vektory* next = head->Next;
        delete head;
        head = next;
    }
}

int CountPairs(const RadaVektoru* head) {
    int n = 0;
    for (; head != nullptr; head = head->Next) ++n;
    return n;
}

}  // namespace zeltra
