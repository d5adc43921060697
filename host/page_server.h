// Serves the embedded page over HTTP on the loopback interface, for use without a display.
#ifndef VARKEL_HOST_PAGE_SERVER_H_
#define VARKEL_HOST_PAGE_SERVER_H_

#include <string_view>

namespace varkel::host {

// Serves the embedded page under `pagePrefix` on 127.0.0.1:`port` (0 picks a free one), prints
// the page's address on standard output and serves until interrupted; returns the exit code.
// There is no bridge: the page runs as in any browser, with its fallbacks for saving and links.
int servePage(int port, std::string_view pagePrefix);

}  // namespace varkel::host

#endif  // VARKEL_HOST_PAGE_SERVER_H_
