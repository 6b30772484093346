<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Dorvik</source>
        <translation>关于 Dorvik</translation>
    </message>
    <message>
        <source>Dorvik version 1.0</source>
        <translation>Dorvik 1.0 版</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>About Torvane</source>
        <translation>关于 Torvane</translation>
    </message>
    <message>
        <source>Torvane version 1.0</source>
        <translation>Torvane 1.0 版</translation>
    </message>
</context>
<context>
    <name>CAlignmentBadge</name>
    <message>
        <source>—</source>
        <translation>—</translation>
    </message>
    <message>
        <source>Δx %1 px  Δy %2 px  ∠ %3°</source>
        <translation>Δx %1 像素  Δy %2 像素  ∠ %3°</translation>
    </message>
</context>
<context>
    <name>CCDView1</name>
    <message>
        <source>There is no private folder for the target pictures, so the targets cannot be locked. Set XDG_RUNTIME_DIR to a folder of this user with mode 0700.</source>
        <translation>没有存放目标图像的私有文件夹, 无法锁定目标. 请将 XDG_RUNTIME_DIR 设为本用户的文件夹(权限 0700).</translation>
    </message>
    <message>
        <source>The folder of the target pictures %1 is missing, not private to this user or not writable, so the targets cannot be locked.</source>
        <translation>目标图像文件夹 %1 不存在, 不属于本用户私有或不可写, 无法锁定目标.</translation>
    </message>
    <message>
        <source>Lock Target</source>
        <translation>锁定目标</translation>
    </message>
    <message>
        <source>Clear Target</source>
        <translation>清除目标</translation>
    </message>
</context>
<context>
    <name>CCDView5</name>
    <message>
        <source>the picture buffer and display could not be made</source>
        <translation>无法创建图像缓冲区和显示</translation>
    </message>
    <message>
        <source>this view stays empty</source>
        <translation>此视图保持空白</translation>
    </message>
    <message>
        <source>Cannot initialise the camera picture!</source>
        <translation>初始化摄像图像组件失败!</translation>
    </message>
</context>
<context>
    <name>CCameraSettingsDlg</name>
    <message>
        <source>camera: %1</source>
        <translation>像机: %1</translation>
    </message>
    <message>
        <source>camera: not supported</source>
        <translation>像机: 不支持</translation>
    </message>
    <message>
        <source>camera: not applied</source>
        <translation>像机: 未应用</translation>
    </message>
    <message>
        <source>camera: unknown</source>
        <translation>像机: 未知</translation>
    </message>
    <message>
        <source>Not saved, could not write:</source>
        <translation>未保存, 无法写入:</translation>
    </message>
    <message>
        <source>Camera Settings</source>
        <translation>像机设置</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Camera %1</source>
        <translation>%1#像机</translation>
    </message>
    <message>
        <source>Exposure (ms)</source>
        <translation>曝光(ms)</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>增益</translation>
    </message>
</context>
<context>
    <name>CCameraView</name>
    <message>
        <source>the picture buffer and display could not be made</source>
        <translation>无法创建图像缓冲区和显示</translation>
    </message>
    <message>
        <source>this view stays empty</source>
        <translation>此视图保持空白</translation>
    </message>
    <message>
        <source>Cannot initialise the camera picture!</source>
        <translation>初始化摄像图像组件失败!</translation>
    </message>
</context>
<context>
    <name>CFlipDlg</name>
    <message>
        <source>Flip Set -- Left(Up) Side</source>
        <translation>翻转设置 -- 左(上)侧</translation>
    </message>
    <message>
        <source>Flip Set-- Right Side</source>
        <translation>翻转设置 -- 右侧</translation>
    </message>
    <message>
        <source>Flip Set -- Down Side</source>
        <translation>翻转设置 -- 下侧</translation>
    </message>
    <message>
        <source>Flip along vertical direction</source>
        <translation>沿垂直方向翻转</translation>
    </message>
    <message>
        <source>Flip along horizontal direction</source>
        <translation>沿水平方向翻转</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>CHistoryWnd</name>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Last hour</source>
        <translation>最近一小时</translation>
    </message>
    <message>
        <source>Last 8 hours</source>
        <translation>最近8小时</translation>
    </message>
    <message>
        <source>Last day</source>
        <translation>最近一天</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>最近7天</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>导出CSV...</translation>
    </message>
    <message>
        <source>Item:</source>
        <translation>项目:</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>范围:</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>趋势</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>Latest parts</source>
        <translation>最近零件</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Section</source>
        <translation>节</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>键</translation>
    </message>
    <message>
        <source>Old value</source>
        <translation>旧值</translation>
    </message>
    <message>
        <source>New value</source>
        <translation>新值</translation>
    </message>
    <message>
        <source>Teach record</source>
        <translation>教导记录</translation>
    </message>
    <message>
        <source>The part log cannot be read: %1</source>
        <translation>无法读取零件记录: %1</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>下限</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>上限</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>均值</translation>
    </message>
    <message>
        <source>No parts recorded for this product yet.</source>
        <translation>此产品还没有零件记录。</translation>
    </message>
    <message>
        <source>n = %1   mean = %2   σ = %3   Cp = %4   Cpk = %5</source>
        <translation>数量 = %1   均值 = %2   σ = %3   Cp = %4   Cpk = %5</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>Parts</source>
        <translation>零件</translation>
    </message>
    <message>
        <source>Some values could not be written back.</source>
        <translation>部分数值无法写回。</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>导出CSV</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV文件 (*.csv)</translation>
    </message>
    <message>
        <source>Exporting...</source>
        <translation>正在导出...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The export could not be written: %1</source>
        <translation>无法写入导出文件: %1</translation>
    </message>
    <message>
        <source>not all written</source>
        <translation>未全部写入</translation>
    </message>
    <message>
        <source>the values not written keep their new state</source>
        <translation>未写入的值保持新值</translation>
    </message>
    <message>
        <source>not written</source>
        <translation>未写入</translation>
    </message>
    <message>
        <source>no file was left behind</source>
        <translation>未留下文件</translation>
    </message>
    <message>
        <source>Revert the whole save</source>
        <translation>恢复整次保存</translation>
    </message>
    <message>
        <source>A revert restores every value of the chosen save (all its rows), as it was before that save.</source>
        <translation>恢复会把所选保存的全部数值(该次保存的所有行)恢复为保存之前的状态。</translation>
    </message>
    <message numerus="yes">
        <source>Restore all %n value(s) this save changed, as they were before it?</source>
        <translation>
            <numerusform>把此次保存更改的全部 %n 个数值恢复为保存之前的状态?</numerusform>
        </translation>
    </message>
    <message>
        <source>Why</source>
        <translation>原因</translation>
    </message>
    <message>
        <source>No part</source>
        <translation>无料</translation>
    </message>
    <message>
        <source>Time-out</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>item %1</source>
        <translation>项目 %1</translation>
    </message>
    <message>
        <source>%1: error</source>
        <translation>%1: 错误</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>CInspectionOverlay</name>
    <message>
        <source>NO PART</source>
        <translation>无料</translation>
    </message>
    <message>
        <source>TIME-OUT</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>Part %1, %2 s ago</source>
        <translation>第 %1 件, %2 秒前</translation>
    </message>
</context>
<context>
    <name>CLauncherDlg</name>
    <message>
        <source>Dorvik cannot listen under its window title: there is no private runtime folder (XDG_RUNTIME_DIR or ~/.cache/torvane-runtime, mode 0700).
Nothing is started.</source>
        <translation>Dorvik 无法以其窗口标题监听: 没有私有的运行时文件夹 (XDG_RUNTIME_DIR 或 ~/.cache/torvane-runtime, 权限 0700)。
未启动任何程序。</translation>
    </message>
    <message>
        <source>%1 was ended by signal %2.</source>
        <translation>%1 被信号 %2 结束。</translation>
    </message>
    <message>
        <source>%1 ended with exit status %2.</source>
        <translation>%1 已结束, 退出状态 %2。</translation>
    </message>
    <message>
        <source>It left no message in its log (Log/ beside it).</source>
        <translation>其日志 (同目录下的 Log/) 中没有留下信息。</translation>
    </message>
    <message>
        <source>The launcher ends too.</source>
        <translation>启动器也随之结束。</translation>
    </message>
</context>
<context>
    <name>CLoginDlg</name>
    <message>
        <source>The operators&apos; database is in use by another program. Please try again.</source>
        <translation>用户数据库正在被其他程序使用, 请稍后再试!</translation>
    </message>
    <message>
        <source>Log In</source>
        <translation>用户登录</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>用户名:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密  码:</translation>
    </message>
    <message>
        <source>No such user!</source>
        <translation>无此用户!</translation>
    </message>
    <message>
        <source>Wrong password!</source>
        <translation>密码错误!</translation>
    </message>
    <message>
        <source>Cannot connect to the database!</source>
        <translation>无法连接到数据库!</translation>
    </message>
    <message>
        <source>Log out?</source>
        <translation>确定要注销吗?</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>output card</source>
        <translation>输出卡</translation>
    </message>
    <message>
        <source>parallel port</source>
        <translation>并口</translation>
    </message>
    <message>
        <source>Simulated: %1</source>
        <translation>模拟: %1</translation>
    </message>
    <message>
        <source>SIMULATED</source>
        <translation>模拟</translation>
    </message>
    <message>
        <source>cameras</source>
        <translation>相机</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>注销</translation>
    </message>
    <message>
        <source>User management</source>
        <translation> 用户管理</translation>
    </message>
    <message>
        <source>Product management</source>
        <translation> 产品管理</translation>
    </message>
    <message>
        <source>Port setup</source>
        <translation>端口设置</translation>
    </message>
    <message>
        <source>Camera setup</source>
        <translation>像机设置</translation>
    </message>
    <message>
        <source>Teach setup</source>
        <translation>教导设置</translation>
    </message>
    <message>
        <source>Run measurement</source>
        <translation>运行测量</translation>
    </message>
    <message>
        <source>Date/Time:2011-06-15 08:30:58  </source>
        <translation>日期/时间:2011-06-15 08:30:58  </translation>
    </message>
</context>
<context>
    <name>CNoticeDlg</name>
    <message>
        <source>targeting</source>
        <translation>对位中</translation>
    </message>
</context>
<context>
    <name>CPartLogWriter</name>
    <message>
        <source>LOG NOT WRITTEN</source>
        <translation>记录未写入</translation>
    </message>
    <message>
        <source>LOG FULL</source>
        <translation>记录已满</translation>
    </message>
    <message>
        <source>LOG UNWRITABLE</source>
        <translation>记录无法写入</translation>
    </message>
    <message>
        <source>LOG DAMAGED</source>
        <translation>记录已损坏</translation>
    </message>
    <message>
        <source>LOG OF A NEWER VERSION</source>
        <translation>记录为较新版本</translation>
    </message>
    <message>
        <source>Part log: writing</source>
        <translation>零件记录: 正在写入</translation>
    </message>
    <message>
        <source>Part log: writing a new file; the damaged one is %1</source>
        <translation>零件记录: 正在写入新文件; 已损坏的文件为 %1</translation>
    </message>
    <message>
        <source>%1: waiting %2 parts</source>
        <translation>%1: %2 个零件等待中</translation>
    </message>
    <message>
        <source>, dropped %1</source>
        <translation>, 已丢弃 %1</translation>
    </message>
</context>
<context>
    <name>CPlantHistoryView</name>
    <message>
        <source>Station</source>
        <translation>工位</translation>
    </message>
    <message>
        <source>Last shift</source>
        <translation>最近一班</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>一天</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>一周</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>数值个数</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>均值</translation>
    </message>
    <message>
        <source>Sigma</source>
        <translation>标准差</translation>
    </message>
    <message>
        <source>Cp</source>
        <translation>Cp</translation>
    </message>
    <message>
        <source>Cpk</source>
        <translation>Cpk</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Run / seq</source>
        <translation>运行 / 序号</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>产品</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>判定</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>Plant history</source>
        <translation>工厂历史</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Yield</source>
        <translation>良率</translation>
    </message>
    <message>
        <source>Item across stations</source>
        <translation>各工位的项目</translation>
    </message>
    <message>
        <source>Older parts</source>
        <translation>更早的零件</translation>
    </message>
    <message>
        <source>Double-click a station in the yield table.</source>
        <translation>在良率表中双击一个工位。</translation>
    </message>
    <message>
        <source>Station detail</source>
        <translation>工位详情</translation>
    </message>
    <message>
        <source>Plant database: %1</source>
        <translation>工厂数据库：%1</translation>
    </message>
    <message>
        <source>%1 — item %2 %3</source>
        <translation>%1 — 项目 %2 %3</translation>
    </message>
    <message>
        <source>All stations</source>
        <translation>全部工位</translation>
    </message>
    <message>
        <source>%1, item %2 %3: hourly mean, last 7 days</source>
        <translation>%1，项目 %2 %3：每小时均值，最近 7 天</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>下限</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>上限</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>NG</source>
        <translation>NG</translation>
    </message>
    <message>
        <source>%1: %2 stored parts shown, newest first</source>
        <translation>%1：显示 %2 个已存零件，最新的在前</translation>
    </message>
</context>
<context>
    <name>CPlantLines</name>
    <message>
        <source>Targets locked</source>
        <translation>目标已锁定</translation>
    </message>
    <message>
        <source>Targets cleared</source>
        <translation>目标已清除</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>注销</translation>
    </message>
    <message>
        <source>Camera lost</source>
        <translation>相机丢失</translation>
    </message>
    <message>
        <source>Camera live</source>
        <translation>相机恢复</translation>
    </message>
    <message>
        <source>Capture service restarted</source>
        <translation>采集服务已重启</translation>
    </message>
    <message>
        <source>Teach saved</source>
        <translation>示教已保存</translation>
    </message>
    <message>
        <source>Statistics reset</source>
        <translation>统计已清除</translation>
    </message>
    <message>
        <source>NO SIGNAL</source>
        <translation>无信号</translation>
    </message>
    <message>
        <source>capture service down</source>
        <translation>采集服务未运行</translation>
    </message>
    <message>
        <source>operator %1</source>
        <translation>操作员 %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>NG</source>
        <translation>不合格</translation>
    </message>
    <message>
        <source>(time-out)</source>
        <translation>(超时)</translation>
    </message>
    <message>
        <source>(no part)</source>
        <translation>(无工件)</translation>
    </message>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>CPlantLink</name>
    <message>
        <source>Plant: connecting</source>
        <translation>工厂: 正在连接</translation>
    </message>
    <message>
        <source>Plant: connected, %1 waiting</source>
        <translation>工厂: 已连接, %1 条待发</translation>
    </message>
    <message>
        <source>Plant: connected</source>
        <translation>工厂: 已连接</translation>
    </message>
    <message>
        <source>Plant: no broker, %1 waiting</source>
        <translation>工厂: 无服务器, %1 条待发</translation>
    </message>
    <message>
        <source>Plant: refused (user, password or TLS files), %1 waiting</source>
        <translation>工厂: 被拒绝 (用户、密码或 TLS 文件), %1 条待发</translation>
    </message>
    <message>
        <source>, %1 dropped</source>
        <translation>, 已丢弃 %1 条</translation>
    </message>
</context>
<context>
    <name>CPlantTileDelegate</name>
    <message>
        <source>%1 s ago</source>
        <translation>%1 秒前</translation>
    </message>
    <message>
        <source>%1 min ago</source>
        <translation>%1 分钟前</translation>
    </message>
    <message>
        <source>%1 h ago</source>
        <translation>%1 小时前</translation>
    </message>
    <message>
        <source>unknown — no broker</source>
        <translation>未知 — 无服务器</translation>
    </message>
    <message>
        <source>online</source>
        <translation>在线</translation>
    </message>
    <message>
        <source>OFFLINE</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Yield (1 h): —</source>
        <translation>良率 (1 小时): —</translation>
    </message>
    <message>
        <source>Yield (1 h): %1 % of %2</source>
        <translation>良率 (1 小时): %1 % (共 %2 件)</translation>
    </message>
    <message>
        <source>Last part: —</source>
        <translation>上一件: —</translation>
    </message>
    <message>
        <source>Last part: %1, %2</source>
        <translation>上一件: %1, %2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>NG</source>
        <translation>不合格</translation>
    </message>
    <message>
        <source>Most failed (1 h): —</source>
        <translation>最常失败 (1 小时): —</translation>
    </message>
    <message>
        <source>Most failed (1 h): %1 ×%2</source>
        <translation>最常失败 (1 小时): %1 ×%2</translation>
    </message>
    <message>
        <source>live</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>SERVICE DOWN</source>
        <translation>采集服务停止</translation>
    </message>
    <message>
        <source>NO SIGNAL</source>
        <translation>无信号</translation>
    </message>
    <message>
        <source>%1, operator %2</source>
        <translation>%1, 操作员 %2</translation>
    </message>
</context>
<context>
    <name>CPlantWindow</name>
    <message>
        <source>Torvane plant</source>
        <translation>Torvane 车间</translation>
    </message>
    <message>
        <source>Broker connected</source>
        <translation>已连接消息服务器</translation>
    </message>
    <message>
        <source>Broker not connected</source>
        <translation>未连接消息服务器</translation>
    </message>
    <message>
        <source>Stations: %1, online: %2</source>
        <translation>工位: %1 台, 在线: %2 台</translation>
    </message>
    <message>
        <source>Station %1</source>
        <translation>工位 %1</translation>
    </message>
    <message>
        <source>Recent events</source>
        <translation>最近事件</translation>
    </message>
    <message>
        <source>Recent parts</source>
        <translation>最近零件</translation>
    </message>
    <message>
        <source>(%1 shown, the most pressing first)</source>
        <translation>(显示 %1 个, 最紧急的在前)</translation>
    </message>
    <message>
        <source>Messages refused: %1</source>
        <translation>拒收消息: %1</translation>
    </message>
    <message>
        <source>(%1 from stations past the %2 kept)</source>
        <translation>(其中 %1 条来自超出保留上限 %2 的工位)</translation>
    </message>
</context>
<context>
    <name>CPortDlg</name>
    <message>
        <source>00#- 1#CCD OK</source>
        <translation>00#- 1#CCD OK</translation>
    </message>
    <message>
        <source>01#- 1#CCD NG</source>
        <translation>01#- 1#CCD NG</translation>
    </message>
    <message>
        <source>02#- 2#CCD OK</source>
        <translation>02#- 2#CCD OK</translation>
    </message>
    <message>
        <source>03#- 2#CCD NG</source>
        <translation>03#- 2#CCD NG</translation>
    </message>
    <message>
        <source>04#- 3#CCD OK</source>
        <translation>04#- 3#CCD OK</translation>
    </message>
    <message>
        <source>05#- 3#CCD NG</source>
        <translation>05#- 3#CCD NG</translation>
    </message>
    <message>
        <source>SIMULATED: the output card is simulated and drives nothing</source>
        <translation>模拟: 输出卡为模拟卡, 不驱动任何输出</translation>
    </message>
    <message>
        <source>06#- Measured OK</source>
        <translation>06#- 测量OK</translation>
    </message>
    <message>
        <source>07#- Measured NG</source>
        <translation>07#- 测量NG</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <translation>端口设置</translation>
    </message>
    <message>
        <source>Signal inputs</source>
        <translation>信号输入</translation>
    </message>
    <message>
        <source>Signal outputs</source>
        <translation>信号输出</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>CRstView</name>
    <message>
        <source>CCD%1</source>
        <translation>CCD%1</translation>
    </message>
    <message>
        <source>LOG FULL</source>
        <translation>记录已满</translation>
    </message>
    <message>
        <source>Counts since %1</source>
        <translation>计数起始于 %1</translation>
    </message>
    <message>
        <source>%1 (%2 lost)</source>
        <translation>%1 (丢失 %2)</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>总数</translation>
    </message>
    <message>
        <source>Yield</source>
        <translation>良率</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Head (top)</source>
        <translation>螺帽头部</translation>
    </message>
    <message>
        <source>Thread (head)</source>
        <translation>外螺牙(头部)</translation>
    </message>
    <message>
        <source>Thread (tail)</source>
        <translation>外螺牙(尾部)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>检测时间</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>NG</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>T/O</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>Err</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Last part</source>
        <translation>检测成绩</translation>
    </message>
    <message>
        <source>Lo</source>
        <translation>过小失败</translation>
    </message>
    <message>
        <source>Hi</source>
        <translation>过大失败</translation>
    </message>
</context>
<context>
    <name>CSerialLink</name>
    <message>
        <source>cannot open serial port</source>
        <translation>无法打开串口</translation>
    </message>
    <message>
        <source>permission denied or in use by another program</source>
        <translation>权限不足或被其他程序占用</translation>
    </message>
    <message>
        <source>refuses the line settings</source>
        <translation>不接受串口参数</translation>
    </message>
    <message>
        <source>the port number names no device</source>
        <translation>端口号不对应任何设备</translation>
    </message>
    <message>
        <source>the line settings are refused: %1</source>
        <translation>串口参数无效: %1</translation>
    </message>
    <message>
        <source>the simulated line names no file</source>
        <translation>模拟串口未指定文件</translation>
    </message>
    <message>
        <source>serial port %1</source>
        <translation>串口 %1</translation>
    </message>
    <message>
        <source>the targets will not lock from the contact</source>
        <translation>触点信号将无法锁定目标</translation>
    </message>
</context>
<context>
    <name>CStatusStrip</name>
    <message>
        <source>No operator logged in</source>
        <translation>未登录操作员</translation>
    </message>
    <message>
        <source>Operator: %1</source>
        <translation>操作员: %1</translation>
    </message>
    <message>
        <source>Targets locked</source>
        <translation>目标已锁定</translation>
    </message>
    <message>
        <source>Targets not locked</source>
        <translation>目标未锁定</translation>
    </message>
    <message>
        <source>Trigger line: high</source>
        <translation>触发线: 高</translation>
    </message>
    <message>
        <source>Trigger line: low</source>
        <translation>触发线: 低</translation>
    </message>
    <message>
        <source>Inspect: %1</source>
        <translation>检测: %1</translation>
    </message>
    <message>
        <source>Inspect: off</source>
        <translation>检测: 关闭</translation>
    </message>
    <message>
        <source>I/O link: connecting</source>
        <translation>I/O 连接: 连接中</translation>
    </message>
    <message>
        <source>I/O link: connected</source>
        <translation>I/O 连接: 已连接</translation>
    </message>
    <message>
        <source>I/O link: lost since %1</source>
        <translation>I/O 连接: 自 %1 断开</translation>
    </message>
    <message>
        <source>I/O: connecting</source>
        <translation>I/O: 连接中</translation>
    </message>
    <message>
        <source>I/O: OK</source>
        <translation>I/O: 正常</translation>
    </message>
    <message>
        <source>I/O lost %1</source>
        <translation>I/O 断开 %1</translation>
    </message>
    <message>
        <source>Log OK</source>
        <translation>记录正常</translation>
    </message>
    <message>
        <source>PLC link: cannot listen</source>
        <translation>PLC 连接: 无法监听</translation>
    </message>
    <message>
        <source>PLC: no server</source>
        <translation>PLC: 无服务</translation>
    </message>
    <message>
        <source>PLC link: waiting for the PLC</source>
        <translation>PLC 连接: 等待 PLC</translation>
    </message>
    <message>
        <source>PLC: waiting</source>
        <translation>PLC: 等待</translation>
    </message>
    <message>
        <source>PLC link: connected</source>
        <translation>PLC 连接: 已连接</translation>
    </message>
    <message>
        <source>PLC: OK</source>
        <translation>PLC: 正常</translation>
    </message>
    <message>
        <source>PLC link: lost since %1</source>
        <translation>PLC 连接: 自 %1 断开</translation>
    </message>
    <message>
        <source>PLC lost %1</source>
        <translation>PLC 断开 %1</translation>
    </message>
    <message>
        <source>PLC lost</source>
        <translation>PLC 断开</translation>
    </message>
</context>
<context>
    <name>CTargetAlphaDlg</name>
    <message>
        <source>CCD%1 - Covering- layer transparency adjustment</source>
        <translation>CCD%1 - 覆盖层透明度调节</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>full transparency</source>
        <translation>完全透明</translation>
    </message>
    <message>
        <source>50% transparency</source>
        <translation>50% 透明</translation>
    </message>
    <message>
        <source>no transparency</source>
        <translation>不透明</translation>
    </message>
    <message>
        <source>The opacity could not be written to the settings file.</source>
        <translation>透明度无法写入设置文件.</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>无法写入</translation>
    </message>
    <message>
        <source>the new opacity holds until the station ends</source>
        <translation>新的透明度仅在程序结束前有效</translation>
    </message>
</context>
<context>
    <name>CTargetPicture</name>
    <message>
        <source>Target - Covering- layer transparency adjustment</source>
        <translation>目标 - 覆盖层透明度调节</translation>
    </message>
    <message>
        <source>Hide Target / Swicth Menu</source>
        <translation>隐藏目标 / 切换菜单</translation>
    </message>
</context>
<context>
    <name>CTchItemPage</name>
    <message>
        <source>Check the items to test first.</source>
        <translation>请先选中要测试的项目。</translation>
    </message>
    <message>
        <source>No live pictures from the cameras: nothing was measured.</source>
        <translation>没有相机的实时图像: 未测量。</translation>
    </message>
    <message>
        <source>No part: the head pattern was not found.</source>
        <translation>无料: 未找到头部图案。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Items measured: %1, all pass.</source>
        <translation>已测量项目: %1, 全部合格。</translation>
    </message>
    <message>
        <source>Items measured: %1, failing: %2.</source>
        <translation>已测量项目: %1, 不合格: %2。</translation>
    </message>
    <message>
        <source>%1: enter the reference part&apos;s actual size in mm first.</source>
        <translation>%1: 请先输入标准件的实际尺寸 (mm)。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a size; enter the actual size in mm, e.g. 9.000.</source>
        <translation>%1: &quot;%2&quot; 不是尺寸, 请输入以 mm 为单位的实际尺寸, 例如 9.000。</translation>
    </message>
    <message>
        <source>%1: the actual size must be greater than 0 mm.</source>
        <translation>%1: 实际尺寸必须大于 0 mm。</translation>
    </message>
    <message>
        <source>%1 could not be measured: %2</source>
        <translation>%1 无法测量: %2</translation>
    </message>
    <message>
        <source>no length found</source>
        <translation>未找到长度</translation>
    </message>
    <message>
        <source>%1: %2 mm / %3 pixels = %4 mm per pixel (stored when the page is applied).</source>
        <translation>%1: %2 mm / %3 像素 = 每像素 %4 mm (应用时保存)。</translation>
    </message>
    <message>
        <source>%1: %2 mm per pixel is too small to be stored.</source>
        <translation>%1: 每像素 %2 mm 太小, 无法保存。</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Correction</source>
        <translation>修正</translation>
    </message>
    <message>
        <source>Measured</source>
        <translation>检测成绩</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>实际尺寸</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>图素尺寸</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>Calibrate</source>
        <translation>校正</translation>
    </message>
    <message>
        <source>Head diameter</source>
        <translation>头径尺寸</translation>
    </message>
    <message>
        <source>Plating</source>
        <translation>电镀</translation>
    </message>
    <message>
        <source>Surface check 1</source>
        <translation>表面检查1</translation>
    </message>
    <message>
        <source>Surface check 2</source>
        <translation>表面检查2</translation>
    </message>
    <message>
        <source>Recess centring</source>
        <translation>针孔同心</translation>
    </message>
    <message>
        <source>Broken pin</source>
        <translation>断针</translation>
    </message>
    <message>
        <source>Plugged recess</source>
        <translation>塞孔</translation>
    </message>
    <message>
        <source>Head height</source>
        <translation>头高</translation>
    </message>
    <message>
        <source>Head width</source>
        <translation>头宽</translation>
    </message>
    <message>
        <source>Length under head</source>
        <translation>头下长</translation>
    </message>
    <message>
        <source>Total length</source>
        <translation>总长</translation>
    </message>
    <message>
        <source>Thread diameter</source>
        <translation>牙外径</translation>
    </message>
    <message>
        <source>Thread quality</source>
        <translation>牙品质</translation>
    </message>
    <message>
        <source>Tail shape</source>
        <translation>尾部形状</translation>
    </message>
    <message>
        <source>Inner diameter</source>
        <translation>内孔径</translation>
    </message>
    <message>
        <source>Concentricity</source>
        <translation>同心度</translation>
    </message>
    <message>
        <source>Chamfer diameter</source>
        <translation>倒角直径</translation>
    </message>
    <message>
        <source>Surface feature 1</source>
        <translation>表面特征1</translation>
    </message>
    <message>
        <source>Feature 2</source>
        <translation>特征2</translation>
    </message>
    <message>
        <source>Across flats</source>
        <translation>对边</translation>
    </message>
    <message>
        <source>Across corners</source>
        <translation>对角</translation>
    </message>
    <message>
        <source>Rim crack</source>
        <translation>外轮裂</translation>
    </message>
    <message>
        <source>Side feature</source>
        <translation>侧面特征</translation>
    </message>
    <message>
        <source>Marking</source>
        <translation>印记</translation>
    </message>
    <message>
        <source>Outer perimeter</source>
        <translation>外周长</translation>
    </message>
    <message>
        <source>Inner perimeter</source>
        <translation>内周长</translation>
    </message>
    <message>
        <source>Ring thickness</source>
        <translation>环厚</translation>
    </message>
    <message>
        <source>Turned marking</source>
        <translation>旋转印记</translation>
    </message>
    <message>
        <source>Out of round</source>
        <translation>真圆度</translation>
    </message>
</context>
<context>
    <name>CTchPage1</name>
    <message>
        <source>Head (top) CCD1</source>
        <translation>头部检测设定(顶端) CCD1</translation>
    </message>
</context>
<context>
    <name>CTchPage2</name>
    <message>
        <source>Thread (head) CCD2</source>
        <translation>外螺牙检测设定(头部) CCD2</translation>
    </message>
</context>
<context>
    <name>CTchPage3</name>
    <message>
        <source>Thread (tail) CCD3</source>
        <translation>外螺牙检测设定(尾部) CCD3</translation>
    </message>
</context>
<context>
    <name>CTchPageOther</name>
    <message>
        <source>Other Settings</source>
        <translation>其它设定</translation>
    </message>
    <message>
        <source>Head (top) CCD1</source>
        <translation>头部检测设定(顶端) CCD1</translation>
    </message>
    <message>
        <source>Head shape</source>
        <translation>头部形状</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>圆形</translation>
    </message>
    <message>
        <source>Polygon</source>
        <translation>多边形</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>四方形</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其它</translation>
    </message>
    <message>
        <source>Head brightness</source>
        <translation>头部亮度</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>暗</translation>
    </message>
    <message>
        <source>Bright</source>
        <translation>亮</translation>
    </message>
    <message>
        <source>Part score</source>
        <translation>有料分数</translation>
    </message>
    <message>
        <source>Show and adjust the region</source>
        <translation>显示和调整区域</translation>
    </message>
    <message>
        <source>Search test</source>
        <translation>搜索测试</translation>
    </message>
</context>
<context>
    <name>CTchSheet</name>
    <message>
        <source>Not saved, could not write:</source>
        <translation>未保存, 无法写入:</translation>
    </message>
    <message>
        <source>Teach</source>
        <translation>教导</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>The changed settings are in force.</source>
        <translation>修改参数已生效.</translation>
    </message>
</context>
<context>
    <name>CTeachRecord</name>
    <message>
        <source>camera settings</source>
        <translation>相机设定</translation>
    </message>
    <message>
        <source>regions</source>
        <translation>检测区域</translation>
    </message>
    <message>
        <source>opacity</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>revert</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>teach page %1</source>
        <translation>教导页 %1</translation>
    </message>
</context>
<context>
    <name>CTorvaneApp</name>
    <message>
        <source>The program&apos;s folder cannot be found; it does not start.</source>
        <translation>找不到程序所在的文件夹, 程序不启动.</translation>
    </message>
    <message>
        <source>Program is now running,Close and then try again.</source>
        <translation>程序已在运行, 请关闭后再试.</translation>
    </message>
    <message>
        <source>There is no private runtime folder (XDG_RUNTIME_DIR or ~/.cache/torvane-runtime, mode 0700), so the program does not start.</source>
        <translation>没有私有的运行文件夹 (XDG_RUNTIME_DIR 或 ~/.cache/torvane-runtime, 权限 0700), 程序不启动.</translation>
    </message>
    <message>
        <source>another station of this user holds the start lock</source>
        <translation>此用户的另一个检测程序持有启动锁</translation>
    </message>
    <message>
        <source>this start ends</source>
        <translation>本次启动结束</translation>
    </message>
</context>
<context>
    <name>CTorvaneDoc</name>
    <message>
        <source>BMP Files(*.bmp);;TIFF Files(*.tiff);;RAW Files(*.raw)</source>
        <translation>BMP 文件(*.bmp);;TIFF 文件(*.tiff);;RAW 文件(*.raw)</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>未运行</translation>
    </message>
    <message>
        <source>start the station through Dorvik to switch the language</source>
        <translation>请通过 Dorvik 启动程序以切换语言</translation>
    </message>
    <message>
        <source>Inspection stays off: %1 could not be written.</source>
        <translation>检测保持关闭: 无法写入 %1。</translation>
    </message>
    <message>
        <source>Inspection stays on: %1 could not be written.</source>
        <translation>检测保持开启: 无法写入 %1。</translation>
    </message>
    <message>
        <source>Click a camera picture (CCD1 to CCD3) first.</source>
        <translation>请先单击图像区(CCD1--CCD3).</translation>
    </message>
    <message>
        <source>Cannot switch to the Chinese version!</source>
        <translation>无法切换到中文版本!</translation>
    </message>
    <message>
        <source>Cannot switch to the English version!</source>
        <translation>无法切换到英文版本!</translation>
    </message>
</context>
<context>
    <name>CTorvaneView</name>
    <message>
        <source>Product name &quot;%1&quot; leads outside the Prod folder; product &quot;%2&quot; is used.</source>
        <translation>产品名 &quot;%1&quot; 指向 Prod 文件夹之外; 使用产品 &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一个</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一个</translation>
    </message>
    <message>
        <source>First</source>
        <translation>第一个</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>最后一个</translation>
    </message>
    <message>
        <source>the station does not start</source>
        <translation>程序无法启动</translation>
    </message>
    <message>
        <source>nobody can log in</source>
        <translation>无法登录</translation>
    </message>
    <message>
        <source>Please check the skin file.</source>
        <translation>请检查皮肤界面文件.</translation>
    </message>
    <message>
        <source>Buffer initialisation failed!</source>
        <translation>缓冲初始化错!</translation>
    </message>
    <message>
        <source>Cannot connect to the database!</source>
        <translation>无法连接到数据库!</translation>
    </message>
</context>
<context>
    <name>CVerdictGlance</name>
    <message>
        <source>OK</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>NG</source>
        <translation>不合格</translation>
    </message>
    <message>
        <source>NO PART</source>
        <translation>无料</translation>
    </message>
    <message>
        <source>TIME-OUT</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>CCD%1</source>
        <translation>CCD%1</translation>
    </message>
    <message>
        <source>%1 OK</source>
        <translation>%1 合格</translation>
    </message>
    <message>
        <source>%1 NG</source>
        <translation>%1 不合格</translation>
    </message>
    <message>
        <source>%1 –</source>
        <translation>%1 –</translation>
    </message>
    <message>
        <source>No part judged yet</source>
        <translation>尚未检测零件</translation>
    </message>
    <message>
        <source>The head pattern was not found: no item was judged</source>
        <translation>未找到头部图案：未检测任何项目</translation>
    </message>
    <message>
        <source>The inspection did not finish in time: no item was judged</source>
        <translation>检测未能按时完成：未检测任何项目</translation>
    </message>
    <message>
        <source>CCD%1: %2</source>
        <translation>CCD%1：%2</translation>
    </message>
    <message>
        <source>Part %1</source>
        <translation>第 %1 件</translation>
    </message>
    <message>
        <source>%1 s ago, old</source>
        <translation>%1 秒前，已过时</translation>
    </message>
    <message>
        <source>%1 s ago</source>
        <translation>%1 秒前</translation>
    </message>
</context>
<context>
    <name>CameraHealth</name>
    <message>
        <source>%1 section held by another user</source>
        <translation>%1 共享内存被其他用户占用</translation>
    </message>
    <message>
        <source>%1 — NO SIGNAL</source>
        <translation>%1 — 无信号</translation>
    </message>
    <message>
        <source>%1 — frame section held by another user</source>
        <translation>%1 — 图像共享内存被其他用户占用</translation>
    </message>
    <message>
        <source>%1 — status section held by another user</source>
        <translation>%1 — 状态共享内存被其他用户占用</translation>
    </message>
    <message>
        <source>%1 — capture service not running</source>
        <translation>%1 — 采集服务未运行</translation>
    </message>
    <message>
        <source>%1 no frames</source>
        <translation>%1 无图像</translation>
    </message>
    <message>
        <source>%1 %2 fps, %3 ms</source>
        <translation>%1 %2 帧/秒, %3 毫秒</translation>
    </message>
    <message>
        <source>%1 — VIDEO STOPPED</source>
        <translation>%1 — 视频已停止</translation>
    </message>
    <message>
        <source>%1 video stopped</source>
        <translation>%1 视频已停止</translation>
    </message>
    <message>
        <source>%1 live %2 fps</source>
        <translation>%1 实时 %2 fps</translation>
    </message>
    <message>
        <source>%1 NO SIGNAL</source>
        <translation>%1 无信号</translation>
    </message>
    <message>
        <source>%1 — no camera found</source>
        <translation>%1 — 未找到相机</translation>
    </message>
    <message>
        <source>%1 no camera</source>
        <translation>%1 无相机</translation>
    </message>
    <message>
        <source>%1 no service</source>
        <translation>%1 无采集服务</translation>
    </message>
</context>
<context>
    <name>CameraMenu</name>
    <message>
        <source>Left - Right View</source>
        <translation>左右显示</translation>
    </message>
    <message>
        <source>Only - Left View</source>
        <translation>只显示左侧</translation>
    </message>
    <message>
        <source>Only - Right View</source>
        <translation>只显示右侧</translation>
    </message>
    <message>
        <source>Up - Down View</source>
        <translation>上下显示</translation>
    </message>
    <message>
        <source>View setup</source>
        <translation>显示设置</translation>
    </message>
    <message>
        <source>Flip set</source>
        <translation>翻转设置</translation>
    </message>
    <message>
        <source>Hide Target</source>
        <translation>隐藏目标</translation>
    </message>
    <message>
        <source>Show Target</source>
        <translation>显示目标</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Start Video</source>
        <translation>开始视频</translation>
    </message>
    <message>
        <source>Stop Video</source>
        <translation>停止视频</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Fit to Pane</source>
        <translation>适合窗口</translation>
    </message>
    <message>
        <source>Original Size</source>
        <translation>原始大小</translation>
    </message>
    <message>
        <source>Clear Mark</source>
        <translation>清除标记</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Results View</source>
        <translation>结果显示</translation>
    </message>
    <message>
        <source>Reset Statistics</source>
        <translation>清除统计</translation>
    </message>
    <message>
        <source>Inspect Now</source>
        <translation>立即检测</translation>
    </message>
    <message>
        <source>Inspection</source>
        <translation>自动检测</translation>
    </message>
    <message>
        <source>Log In</source>
        <translation>系统登录</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>登入注销</translation>
    </message>
    <message>
        <source>Port Setup</source>
        <translation>端口设置</translation>
    </message>
    <message>
        <source>Camera Setup</source>
        <translation>像机设置</translation>
    </message>
    <message>
        <source>Teach Setup</source>
        <translation>教导设置</translation>
    </message>
</context>
<context>
    <name>ClockText</name>
    <message>
        <source>Date/Time: %1-%2-%3 %4:%5:%6</source>
        <translation>日期/时间: %1-%2-%3 %4:%5:%6</translation>
    </message>
</context>
<context>
    <name>InspectionReason</name>
    <message>
        <source>C0 is empty: teach C0 on the head&apos;s rim</source>
        <translation>C0 为空: 请在头部边缘教导 C0</translation>
    </message>
    <message>
        <source>Teach C0</source>
        <translation>教导 C0</translation>
    </message>
    <message>
        <source>C0 is outside the picture: teach C0 on the head&apos;s rim</source>
        <translation>C0 在图像之外: 请在头部边缘教导 C0</translation>
    </message>
    <message>
        <source>head edge not found inside C0: teach C0 on the head&apos;s rim</source>
        <translation>C0 内未找到头部边缘: 请在头部边缘教导 C0</translation>
    </message>
    <message>
        <source>head edge inside C0 is not a circle: teach C0 on the head&apos;s rim</source>
        <translation>C0 内的头部边缘不是圆: 请在头部边缘教导 C0</translation>
    </message>
    <message>
        <source>C1 is empty: teach C1 round the recess</source>
        <translation>C1 为空: 请围绕针孔教导 C1</translation>
    </message>
    <message>
        <source>Teach C1</source>
        <translation>教导 C1</translation>
    </message>
    <message>
        <source>C1 is outside the picture: teach C1 round the recess</source>
        <translation>C1 在图像之外: 请围绕针孔教导 C1</translation>
    </message>
    <message>
        <source>recess not found inside C1: teach C1 round the recess</source>
        <translation>C1 内未找到针孔: 请围绕针孔教导 C1</translation>
    </message>
    <message>
        <source>no head pattern: teach the pattern on a good part</source>
        <translation>没有头部模板: 请用合格品教导模板</translation>
    </message>
    <message>
        <source>Teach pattern</source>
        <translation>教导模板</translation>
    </message>
    <message>
        <source>no recess in the head pattern: teach the pattern on a good part</source>
        <translation>头部模板中没有针孔: 请用合格品教导模板</translation>
    </message>
    <message>
        <source>CCD2 region empty or outside the picture: teach the CCD2 region round the head</source>
        <translation>CCD2 区域为空或在图像之外: 请围绕头部教导 CCD2 区域</translation>
    </message>
    <message>
        <source>Teach CCD2</source>
        <translation>教导 CCD2</translation>
    </message>
    <message>
        <source>CCD3 region empty or outside the picture: teach the CCD3 region from under the head to the tip</source>
        <translation>CCD3 区域为空或在图像之外: 请从头部下方到尾端教导 CCD3 区域</translation>
    </message>
    <message>
        <source>Teach CCD3</source>
        <translation>教导 CCD3</translation>
    </message>
    <message>
        <source>head not inside the CCD2 region: teach the CCD2 region round the head</source>
        <translation>头部不在 CCD2 区域内: 请围绕头部教导 CCD2 区域</translation>
    </message>
    <message>
        <source>screw not inside the CCD3 region: teach the CCD3 region from under the head to the tip</source>
        <translation>螺丝不在 CCD3 区域内: 请从头部下方到尾端教导 CCD3 区域</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>no part in the CCD2 region: teach the CCD2 region round the head</source>
        <translation>CCD2 区域内无料: 请围绕头部教导 CCD2 区域</translation>
    </message>
    <message>
        <source>no part in the CCD3 region: teach the CCD3 region from under the head to the tip</source>
        <translation>CCD3 区域内无料: 请从头部下方到尾端教导 CCD3 区域</translation>
    </message>
</context>
<context>
    <name>ItemName</name>
    <message>
        <source>Head diameter</source>
        <translation>头径尺寸</translation>
    </message>
    <message>
        <source>Plating</source>
        <translation>电镀</translation>
    </message>
    <message>
        <source>Surface check 1</source>
        <translation>表面检查1</translation>
    </message>
    <message>
        <source>Surface check 2</source>
        <translation>表面检查2</translation>
    </message>
    <message>
        <source>Recess centring</source>
        <translation>针孔同心</translation>
    </message>
    <message>
        <source>Broken pin</source>
        <translation>断针</translation>
    </message>
    <message>
        <source>Plugged recess</source>
        <translation>塞孔</translation>
    </message>
    <message>
        <source>Head height</source>
        <translation>头高</translation>
    </message>
    <message>
        <source>Head width</source>
        <translation>头宽</translation>
    </message>
    <message>
        <source>Length under head</source>
        <translation>头下长</translation>
    </message>
    <message>
        <source>Total length</source>
        <translation>总长</translation>
    </message>
    <message>
        <source>Thread diameter</source>
        <translation>牙外径</translation>
    </message>
    <message>
        <source>Thread quality</source>
        <translation>牙品质</translation>
    </message>
    <message>
        <source>Tail shape</source>
        <translation>尾部形状</translation>
    </message>
    <message>
        <source>Out of round</source>
        <translation>真圆度</translation>
    </message>
</context>
<context>
    <name>OperatorMessage</name>
    <message>
        <source>not found</source>
        <translation>未找到</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>权限不足</translation>
    </message>
    <message>
        <source>read-only file system</source>
        <translation>只读文件系统</translation>
    </message>
    <message>
        <source>disk full</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation>被其他程序占用</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Plant history</source>
        <translation>工厂历史</translation>
    </message>
</context>
<context>
    <name>Skin</name>
    <message>
        <source>cannot be read</source>
        <translation>无法读取</translation>
    </message>
    <message>
        <source>larger than 1 MiB</source>
        <translation>大于 1 MiB</translation>
    </message>
    <message>
        <source>empty or not UTF-8 text</source>
        <translation>为空或不是 UTF-8 文本</translation>
    </message>
    <message>
        <source>not a style sheet (unbalanced braces or no rule)</source>
        <translation>不是样式表(括号不匹配或没有规则)</translation>
    </message>
</context>
</TS>
