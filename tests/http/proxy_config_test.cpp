#include <gtest/gtest.h>

#include "http/proxy_config.h"

namespace {

// In the order of TProxyKind.
constexpr const char* kKindNames[] = {"none", "http", "socks4", "socks4a", "socks5", "socks5h"};

// kind|host|port|user|password, or the error.
std::string Text(const TProxyChoice& choice) {
    if (!choice.Error.empty())
        return "error: " + choice.Error;
    const TProxy& p = choice.Proxy;
    return std::string(kKindNames[static_cast<int>(p.Kind)]) + "|" + p.Host + "|" + p.Port + "|" +
           p.User + "|" + p.Password;
}

TEST(ProxyValue, ReadsTheFormsCurlTakes) {
    const std::pair<const char*, const char*> cases[] = {
        {"proxy.lan", "http|proxy.lan|80||"},
        {"proxy.lan:3128", "http|proxy.lan|3128||"},
        {"http://u%20x:p%40ss@proxy:3128/", "http|proxy|3128|u x|p@ss"},
        {"socks4://h", "socks4|h|1080||"},
        {"SOCKS4A://h:9050", "socks4a|h|9050||"},
        {"socks5://[::1]:1081", "socks5|::1|1081||"},
        {"socks5h://u:p:q@127.0.0.1", "socks5h|127.0.0.1|1080|u|p:q"},
        {"ftp://h", "error: unsupported proxy scheme \"ftp\""},
        {"https://h", "error: unsupported proxy scheme \"https\""},
        {"h:99999", "error: invalid proxy port number"},
        {"http://:3128", "error: invalid proxy host name"},
        {"socks5://[::g]", "error: invalid proxy host name"},
        {"h\r\nX: 1", "error: proxy address holds a control character"}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Text(ParseProxyValue(value)), expected) << value;
}

TEST(NoProxy, MatchesNamesSuffixesAndAddresses) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"*", "any.host", true},
        {"example.org", "example.org", true},
        {"example.org", "www.example.org", true},
        {".example.org", "www.example.org", true},
        {".example.org", "example.org", true},
        {"example.org", "badexample.org", false},
        {"EXAMPLE.org.", "Www.Example.ORG", true},
        {"a.lan, b.lan ,c.lan", "c.lan", true},
        {"a.lan b.lan", "b.lan", true},
        {"127.0.0.1", "127.0.0.1", true},
        {"0.0.1", "127.0.0.1", false},
        {"[::1]", "::1", true},
        {"0:0::1", "::1", true},
        {"[]", "h", false},
        {"", "h", false}};
    for (const auto& [list, host, exempt] : cases)
        EXPECT_EQ(NoProxyMatches(list, host), exempt) << list << " / " << host;
}

// The environment ("name=value" pairs between blanks), the command line's
// "--proxy" and "--noproxy" (when not null), an address and its proxy.
struct TEnvironmentCase {
    const char* Name;
    std::string Environment;
    const char* Proxy;
    const char* NoProxy;
    const char* Url;
    const char* Expected;
};

void PrintTo(const TEnvironmentCase& row, std::ostream* os) {
    *os << row.Name;
}

class ProxyEnvironment : public testing::TestWithParam<TEnvironmentCase> {};

TEST_P(ProxyEnvironment, ChoosesAsCurlDoes) {
    const auto& row = GetParam();
    TProxyConfig config([&row](const std::string& name) {
        const std::string environment = " " + row.Environment + " ";
        const auto at = environment.find(" " + name + "=");
        if (at == std::string::npos)
            return std::string();
        const auto start = at + name.size() + 2;
        return environment.substr(start, environment.find(' ', start) - start);
    });
    if (row.Proxy)
        config.SetExplicitProxy(row.Proxy);
    if (row.NoProxy)
        config.SetNoProxy(row.NoProxy);
    EXPECT_EQ(Text(config.ProxyFor(ParseTypedAddress(row.Url).Uri)), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Proxies, ProxyEnvironment,
    testing::Values(
        TEnvironmentCase{"HttpProxyForHttp", "http_proxy=p1:3128", {}, {}, "s", "http|p1|3128||"},
        TEnvironmentCase{"UpperHttpProxyIgnored", "HTTP_PROXY=p1", {}, {}, "s", "none||||"},
        TEnvironmentCase{"HttpProxyNotForHttps", "http_proxy=p1", {}, {}, "https://s", "none||||"},
        TEnvironmentCase{"UpperHttpsProxy", "HTTPS_PROXY=p2", {}, {}, "https://s", "http|p2|80||"},
        TEnvironmentCase{
            "LowerCaseWins", "HTTPS_PROXY=p3 https_proxy=p2", {}, {}, "https://s", "http|p2|80||"},
        TEnvironmentCase{
            "AllProxyWhenNoOwn", "all_proxy=socks5h://p4", {}, {}, "s", "socks5h|p4|1080||"},
        TEnvironmentCase{"OwnBeforeAll", "http_proxy=p1 ALL_PROXY=p4", {}, {}, "s", "http|p1|80||"},
        TEnvironmentCase{
            "NoProxyIgnoresPort", "http_proxy=p1 NO_PROXY=s", {}, {}, "s:8080", "none||||"},
        TEnvironmentCase{
            "ExplicitOverrides", "http_proxy=p1", "socks4://p5", {}, "s", "socks4|p5|1080||"},
        TEnvironmentCase{"ExplicitEmptyMeansNone", "http_proxy=p1", "", {}, "s", "none||||"},
        TEnvironmentCase{"NoProxyFlagReplacesVariable",
                         "http_proxy=p1 no_proxy=s",
                         {},
                         "other",
                         "s",
                         "http|p1|80||"},
        TEnvironmentCase{"NoProxyAppliesToExplicit", "no_proxy=s", "p5", {}, "s", "none||||"},
        TEnvironmentCase{"BadValueReported",
                         "http_proxy=ftp://x",
                         {},
                         {},
                         "s",
                         "error: unsupported proxy scheme \"ftp\""}),
    [](const testing::TestParamInfo<TEnvironmentCase>& info) { return info.param.Name; });

} // namespace
