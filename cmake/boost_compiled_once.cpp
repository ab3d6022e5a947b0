// The non-template parts of Asio and Beast (the reactor, the scheduler, the TLS
// engine, error categories, base64, ...), compiled once for the whole tree. With
// BOOST_ASIO_SEPARATE_COMPILATION and BOOST_BEAST_SEPARATE_COMPILATION set, every
// other unit declares them instead of compiling its own inline copy.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
