#include "SettingsControls.h"

#include "Gbk.h"

#include <cmath>

namespace {

template <int W> void store(FixedText<W> &field, const QString &text)
{
    // The window's edits only accept what fits in GBK; the field refuses anything else rather than
    // overrun or lose its terminator.
    bool ok = false;
    const QByteArray bytes = gbk::encode(text, &ok);
    if (ok)
        field.setText(bytes);
}

} // namespace

quint16 toU16(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    const double wrapped = std::fmod(t, 65536.0);
    const long long v = static_cast<long long>(wrapped < 0 ? wrapped + 65536.0 : wrapped);
    return quint16(v & 0xFFFF);
}

int CollectSettings(const SettingsControls &c, TProjectSettings &s)
{
    s.SerialWord = serialword::pack(c.baudIndex, c.dataBitsIndex, c.parityIndex, c.stopBitsIndex);
    s.UploadPeriod = toU16(c.uploadPeriod);
    s.ReplyWait = toU16(c.replyWait);
    s.CommandInterval = toU16(c.commandInterval);
    s.CloudProtocol = quint16(c.protocolIndex);

    switch (s.CloudProtocol) {
    case ProtocolMqtt: {
        TMqttBlock &b = s.MqttBlock;
        store(b.HartStep, c.hartStepMqtt);
        store(b.Addr, c.addrMqtt);
        store(b.Port, c.portMqtt);
        store(b.User, c.userMqtt);
        store(b.Psw, c.pswMqtt);
        store(b.GetMes, c.getMesMqtt);
        store(b.SendMes, c.sendMesMqtt);
        store(b.ClientID, c.clientIdMqtt);
        store(b.GetMesReq, c.getMesReqMqtt);
        break;
    }
    case ProtocolTcp: {
        TTcpBlock &b = s.TcpBlock;
        store(b.Hart, c.hartTcp);
        store(b.HartStep, c.hartStepTcp);
        store(b.Addr, c.addrTcp);
        store(b.Port, c.portTcp);
        b.RegEnabled = c.regEnabledTcp ? 1 : 0;
        store(b.REGPag, c.regPagTcp);
        break;
    }
    case ProtocolCloud: {
        TCloudBlock &b = s.CloudBlock;
        store(b.Addr, c.addrZty);
        store(b.Port, c.portZty);
        store(b.DeviceID, c.deviceIdZty);
        store(b.Psw, c.pswZty);
        break;
    }
    default:
        break; // no protocol selected: no block changes
    }
    return 0;
}
