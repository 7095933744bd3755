// Field evaluation and colour blending of the polygoniser.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/NaConstants.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"
#include "implicit/NaMetaBallFigure.h"
#include "mesh/NaTPolyMeshOperations.h"

namespace {

// A contribution that is not a finite number (a factor given absurd parameters) counts as none,
// so that the surface and the cells never see infinities.
inline double finiteOrZero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

using Pair = std::pair<int, int>;
using Choice = std::vector<signed char>;

// The depth-first search over the conflict pairs: each complete choice counts at most one member
// of each pair (0 first, 1 second, -1 neither) and never a factor an earlier pair left out. The
// search tries only the choices its extension rule produces; the largest sum wins, the earlier
// found on a tie.
double bestChoice(const std::vector<Pair>& pairs, const double* v, Choice& best) {
    // Starts far below zero so that a negative sum can still win.
    double bestSum = -NaHugeValue;
    std::vector<Choice> stack;
    // Both answers for the first pair seed the search, so the pair list must not be empty. The
    // last one pushed is explored first, which decides ties.
    stack.push_back({0});
    stack.push_back({1});
    while (!stack.empty()) {
        Choice c = std::move(stack.back());
        stack.pop_back();
        if (c.size() == pairs.size()) {
            double sum = 0;
            // No factor is added twice, because a later pair naming an already counted factor
            // receives -1.
            for (size_t k = 0; k < c.size(); ++k) {
                if (c[k] == 0) sum += v[pairs[k].first];
                if (c[k] == 1) sum += v[pairs[k].second];
            }
            if (sum > bestSum) {
                bestSum = sum;
                best = c;
            }
            continue;
        }
        // The entries of c settle pairs 0 to k - 1, and pair k is next. A factor that was seen but
        // not counted has been left out by an earlier pair and stays out.
        const size_t k = c.size();
        const int a = pairs[k].first, b = pairs[k].second;
        bool aSeen = false, bSeen = false, aCounted = false, bCounted = false;
        for (size_t e = 0; e < k; ++e) {
            const Pair& p = pairs[e];
            if (p.first == a || p.second == a) aSeen = true;
            if (p.first == b || p.second == b) bSeen = true;
            const int counted = c[e] == 0 ? p.first : c[e] == 1 ? p.second : -1;
            if (counted == a) aCounted = true;
            if (counted == b) bCounted = true;
        }
        // Finds the earlier pair through which factor f is counted. The result k would mean none,
        // which cannot happen below, where both factors are known to be counted.
        auto firstCounting = [&](const Choice& ch, int f) {
            for (size_t e = 0; e < k; ++e) {
                const int counted = ch[e] == 0 ? pairs[e].first : ch[e] == 1 ? pairs[e].second : -1;
                if (counted == f) return e;
            }
            return k;
        };
        // Two conflicting factors were both counted through earlier pairs, so the search splits
        // and withdraws one in each branch. With pairs (0,2), (1,3), (2,3) and choice 1, 1,
        // factors 2 and 3 both count; the branches become 1, -1, -1 and -1, 1, -1.
        if (aCounted && bCounted) {
            Choice one = c;
            one[firstCounting(one, b)] = -1;
            one.push_back(-1);
            stack.push_back(std::move(one));
            Choice two = c;
            two[firstCounting(two, a)] = -1;
            two.push_back(-1);
            stack.push_back(std::move(two));
        } else if (aCounted || bCounted) {
            // The counted member already contributes through its earlier pair, and the other must
            // stay out because of it.
            c.push_back(-1);
            stack.push_back(std::move(c));
        } else if (aSeen && bSeen) {
            c.push_back(-1);
            stack.push_back(std::move(c));
        } else if (aSeen) {
            // The first member was left out earlier and the second is new, so the second is
            // counted without branching.
            c.push_back(1);
            stack.push_back(std::move(c));
        } else if (bSeen) {
            c.push_back(0);
            stack.push_back(std::move(c));
        } else {
            // Neither factor has appeared yet, so both answers are tried.
            Choice zero = c;
            zero.push_back(0);
            stack.push_back(std::move(zero));
            c.push_back(1);
            stack.push_back(std::move(c));
        }
    }
    return bestSum;
}

template <class B>
inline double ballValue(const B& t, double x, double y, double z) {
    return NaMetaBallFigure::plainValue(t.centre, t.radiusSquared, t.weight, x, y, z);
}

// Values for small lists live on the stack: evaluation runs per lattice corner.
struct Scratch {
    // Left uninitialised, so callers must write an entry before reading it.
    double local[16];
    std::vector<double> heap;
    double* get(int n) {
        if (n <= 16) return local;
        // The returned pointer is good until the next call or the end of the Scratch object.
        heap.resize(static_cast<size_t>(n));
        return heap.data();
    }
};

}  // namespace

template <class T>
double NaImplicitManager<T>::blendedSum(Factor* const* list, int n, double x, double y, double z,
                                        double* values, unsigned char* counted) const {
    // An empty list leaves the values and counted arrays untouched.
    if (n <= 0) return 0.0;
    Scratch scratch;
    double* v = values ? values : scratch.get(n);
    // The terms run parallel to the list, entry i describing list[i]. Entries marked plain are
    // computed directly from their stored numbers, and the others go through the factor's own
    // evaluate.
    if (const BallTerms* terms = termsOf(list, n)) {
        for (int i = 0; i < n; ++i)
            v[i] = finiteOrZero(terms[i].plain ? ballValue(terms[i], x, y, z)
                                               : list[i]->evaluate(x, y, z));
    } else {
        for (int i = 0; i < n; ++i) v[i] = finiteOrZero(list[i]->evaluate(x, y, z));
    }
    if (n == 1) {
        if (counted) counted[0] = 1;
        return v[0];
    }
    // Most lists blend freely: the pair list is only built once a conflict shows.
    int firstA = -1;
    // Each pair is asked once, with the earlier factor as the caller, so the answer must not
    // depend on which side is asked. A list known to blend skips the scan.
    for (int a = 0; a + 1 < n && firstA < 0 && !knownToBlend(list, n); ++a)
        for (int b = a + 1; b < n; ++b)
            if (!list[a]->canBlendWith(list[b])) {
                firstA = a;
                break;
            }
    double sum = 0;
    if (firstA < 0) {
        for (int i = 0; i < n; ++i) sum += v[i];
        if (counted)
            for (int i = 0; i < n; ++i) counted[i] = 1;
        return sum;
    }
    std::vector<Pair> pairs;
    std::vector<unsigned char> marked(static_cast<size_t>(n), 0);
    // Rows before firstA were scanned completely without a conflict, so collecting the pairs can
    // start there.
    for (int a = firstA; a + 1 < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (!list[a]->canBlendWith(list[b])) {
                pairs.emplace_back(a, b);
                marked[a] = marked[b] = 1;
            }
    // Factors in no conflict pair are always added. With values 3, 2, 4 and a conflict between the
    // first two, this gives 4, the search adds the better 3, and the total is 7.
    for (int i = 0; i < n; ++i)
        if (!marked[i]) sum += v[i];
    Choice best;
    const double chosen = bestChoice(pairs, v, best);
    if (counted) {
        // The flags are 0 for left out, 1 for freely blending and 2 for the chosen member of a
        // conflict. Values 3, 2, 4 from the case above give 2, 0, 1.
        for (int i = 0; i < n; ++i) counted[i] = marked[i] ? 0 : 1;
        for (size_t k = 0; k < best.size(); ++k) {
            if (best[k] == 0) counted[pairs[k].first] = 2;
            if (best[k] == 1) counted[pairs[k].second] = 2;
        }
    }
    return sum + chosen;
}

template <class T>
double NaImplicitManager<T>::evaluate(Factor* const* list, int count, double x, double y,
                                      double z) const {
    // Subtracting the iso level puts the surface at zero, which the sign tests on corner values
    // rely on.
    return blendedSum(list, count, x, y, z, nullptr, nullptr) - m_iso;
}

// With keep set the manager holds the record; without it the caller receives a fresh one and must
// delete it.
template <class T>
typename NaImplicitManager<T>::Corner* NaImplicitManager<T>::evaluateWithColor(
    double x, double y, double z, Factor* const* list, int n, bool keep) {
    Corner* record;
    if (keep) {
        m_cornerRecords.emplace_back();
        // The pointer outlives this call, so the container must not move its elements when further
        // records are added.
        record = &m_cornerRecords.back();
    } else {
        record = new Corner;
    }
    if (n <= 0) {
        // Without factors the field is 0, so the value is minus the iso level.
        record->value = -m_iso;
        record->colour = T();
        return record;
    }
    // A lone factor has nothing to conflict or mix with, so its own colour is used directly.
    if (n == 1) {
        const BallTerms* terms = termsOf(list, n);
        record->value = finiteOrZero(terms && terms[0].plain ? ballValue(terms[0], x, y, z)
                                                             : list[0]->evaluate(x, y, z)) -
                        m_iso;
        record->colour = list[0]->m_colour;
        return record;
    }
    Scratch scratch;
    double* v = scratch.get(n);
    unsigned char countedLocal[16];
    std::vector<unsigned char> countedHeap;
    // The vector is resized before data() is read, since resizing can move its buffer.
    unsigned char* counted =
        n <= 16 ? countedLocal : (countedHeap.resize(static_cast<size_t>(n)), countedHeap.data());
    record->value = blendedSum(list, n, x, y, z, v, counted) - m_iso;

    // Colour weighted by the magnitude of each counted contribution. Where every counted
    // contribution vanishes, the largest one's factor gives the colour: the freely blending
    // factors' largest unless a chosen member of a conflict pair is larger.
    double w = 0;
    T c{};
    int largestFree = -1, largestChosen = -1;
    for (int i = 0; i < n; ++i) {
        if (!counted[i]) continue;
        // Magnitudes keep the weights from cancelling and let a negative factor tint the surface
        // too: contributions 3 and -1 weigh 0.75 and 0.25.
        const double m = std::fabs(v[i]);
        w += m;
        c += list[i]->m_colour * static_cast<float>(m);
        int& largest = counted[i] == 1 ? largestFree : largestChosen;
        if (largest < 0 || m > std::fabs(v[largest])) largest = i;
    }
    int largest = largestFree;
    // On equal magnitudes the freely blending factor keeps precedence.
    if (largest < 0 ||
        (largestChosen >= 0 && std::fabs(v[largestChosen]) > std::fabs(v[largestFree])))
        largest = largestChosen;
    if (largest < 0) {
        record->colour = T();
    } else if (w < 1e-12) {
        // Dividing by a total this small would blow up rounding errors, so no average is formed.
        record->colour = list[largest]->m_colour;
    } else {
        c /= static_cast<float>(w);
        record->colour = c;
    }
    return record;
}

template <class T>
double NaImplicitManager<T>::evaluateAt(double x, double y, double z) {
    int n = 0;
    // The lookup takes float coordinates, while the evaluation keeps the full double position.
    Factor** list = findFactorsAtPoint(n, static_cast<float>(x), static_cast<float>(y),
                                       static_cast<float>(z));
    const double v = evaluate(list, n, x, y, z);
    // The list array belongs to the caller of the lookup; the factors in it are not deleted here.
    delete[] list;
    return v;
}

template <class T>
void NaImplicitManager<T>::getGradient(double& gx, double& gy, double& gz, double x, double y,
                                       double z) {
    // One list, found at the centre point, serves all six shifted samples.
    int n = 0;
    Factor** list = findFactorsAtPoint(n, static_cast<float>(x), static_cast<float>(y),
                                       static_cast<float>(z));
    double factor = 0;
    // Bounded by the cell, so that a field drawn small is differenced within its features.
    const double h = naImplicitGradientStepAt(
        factor, x, y, z, std::min({m_cellSize[0], m_cellSize[1], m_cellSize[2]}));
    // Central differences that point towards the rising field, opposite to the vertex normals made
    // in edgeVertex.
    gx = (evaluate(list, n, x + h, y, z) - evaluate(list, n, x - h, y, z)) * factor;
    gy = (evaluate(list, n, x, y + h, z) - evaluate(list, n, x, y - h, z)) * factor;
    gz = (evaluate(list, n, x, y, z + h) - evaluate(list, n, x, y, z - h)) * factor;
    delete[] list;
}

// Reports the value and, only close to the surface, how strongly each factor contributes. The two
// arrays are allocated here and passed to the caller, who must release both with delete[].
template <class T>
void NaImplicitManager<T>::evaluateWithContributions(double& value, Factor**& factors,
                                                     double*& weights, int& count, double x,
                                                     double y, double z, float tolerance,
                                                     Factor* const* list, int n) const {
    factors = nullptr;
    weights = nullptr;
    count = 0;
    if (n <= 0) {
        value = -m_iso;
        return;
    }
    Scratch scratch;
    double* v = scratch.get(n);
    std::vector<unsigned char> counted(static_cast<size_t>(n));
    value = blendedSum(list, n, x, y, z, v, counted.data()) - m_iso;
    // Farther from the surface than the tolerance, the caller gets the value alone, with null
    // arrays and a count of 0.
    if (std::fabs(value) > tolerance) return;
    factors = new Factor*[n];
    weights = new double[n];
    for (int i = 0; i < n; ++i) {
        factors[i] = list[i];
        // Order and length match the input list, and factors left out by a conflict get 0. The
        // weights are raw magnitudes that need not add up to 1: values 3, 2, 4 with the second
        // left out give 3, 0, 4.
        weights[i] = n == 1 ? 1.0 : counted[i] ? std::fabs(v[i]) : 0.0;
    }
    count = n;
}

using NaImplicitColour = Na3DViewImplicitColorParam;
// The cell code calls evaluate and evaluateWithColor from another translation unit, so their
// bodies must be instantiated here for it to link.
template double NaImplicitManager<NaImplicitColour>::blendedSum(Factor* const*, int, double,
                                                                double, double, double*,
                                                                unsigned char*) const;
template double NaImplicitManager<NaImplicitColour>::evaluate(Factor* const*, int, double, double,
                                                              double) const;
template NaImplicitManager<NaImplicitColour>::Corner*
NaImplicitManager<NaImplicitColour>::evaluateWithColor(double, double, double, Factor* const*, int,
                                                       bool);
template double NaImplicitManager<NaImplicitColour>::evaluateAt(double, double, double);
template void NaImplicitManager<NaImplicitColour>::getGradient(double&, double&, double&, double,
                                                               double, double);
template void NaImplicitManager<NaImplicitColour>::evaluateWithContributions(
    double&, Factor**&, double*&, int&, double, double, double, float, Factor* const*, int) const;
