#pragma once
// find_contract: the instrument named in a request, resolved to a broker contract.
#include <boost/json/value.hpp>

#include <variant>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace broker {

// The resolved contract, or the error reply {"error": "No contract found for {symbol}"}
// that the caller answers with unchanged.
using ContractOrError = std::variant<Contract, runtime::Reply>;

// Reads "symbol", "exchange", "currency", "sec_type" and, for options and futures,
// "lastTradeDateOrContractMonth", "strike" and "right". Asks TWS to complete the
// contract; when it cannot, takes the first matching symbol of the requested
// security type and currency. Texts and numbers go as written (a number as its JSON
// text, a text strike as its number); a list or object, a text holding NUL or a
// strike that is no number throws runtime::PayloadError before anything is sent.
Awaitable<ContractOrError> find_contract(BrokerClient& ib, const boost::json::value& payload);

}  // namespace broker
