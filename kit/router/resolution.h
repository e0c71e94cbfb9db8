#pragma once

// Path resolution over a route table, without widgets.

#include "kit/router/route.h"

namespace kit::router {

// A path resolved: where the router ends after every redirect, and the pages from the root up.
struct Resolution {
    RouteLocation location;
    std::vector<Page> pages;
    bool operator==(const Resolution&) const = default;
};

// Resolves `request` against the absolute table `root`:
// - "/" builds the root page; when it is the last page and names a default child, the request
//   goes on to that child, keeping the query;
// - the rest of the path is read as a chain of the table's other patterns (a last segment "*"
//   hands the rest to the nested table its builder gives), each match putting its page above
//   the ones before: from the left, an exact segment beats a parameter, which beats ending the
//   pattern; when the rest cannot be matched the next choice is tried;
// - a redirect counts only as the last result and starts over at its target (absolute);
// - a path that matches nothing gives the table's unknown result (by default "/").
// Throws kit::StateError "Too many redirects: <trail>" after 16 redirects.
Resolution resolve(const RouteMap& root, const RouteLocation& request);

}  // namespace kit::router
